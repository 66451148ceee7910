#include "picture/picture.hpp"

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>
#include <spng.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <string>

namespace vtl {

namespace {

Error too_many_pixels(std::uint32_t w, std::uint32_t h) {
  return err("image too large: " + std::to_string(w) + "×" + std::to_string(h));
}

bool over_caps(std::uint32_t w, std::uint32_t h, const PictureCaps& caps) {
  return w > caps.max_side || h > caps.max_side || std::uint64_t{w} * h > caps.max_pixels;
}

// libjpeg reports through these. A stop ends the decode, and so does every
// warning that means lines were made up rather than decoded (a scan cut
// short, a bad code, a lost restart marker), so a cut or corrupt picture is
// refused rather than shown half grey. Two are what browsers pass over and
// leave every line from the data: bytes skipped before a marker, and the end
// of the data once the picture is complete (a missing end marker); whether
// it was complete is judged after the decode.
struct JpegFailure {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool ran_out;
};

[[noreturn]] void jpeg_stop(j_common_ptr c) {
  auto* f = reinterpret_cast<JpegFailure*>(c->err);
  c->err->format_message(c, f->message);
  std::longjmp(f->jump, 1);
}

void jpeg_message(j_common_ptr c, int level) {
  if (level >= 0) return;
  auto* f = reinterpret_cast<JpegFailure*>(c->err);
  if (c->err->msg_code == JWRN_EXTRANEOUS_DATA) return;
  if (c->err->msg_code == JWRN_JPEG_EOF) {
    f->ran_out = true;
    return;
  }
  jpeg_stop(c);
}

// The components the scans read so far have named: libjpeg calls this
// between the steps of reading a picture of several scans.
struct JpegScans {
  jpeg_progress_mgr mgr;
  std::uint32_t components;
};

void jpeg_scan_seen(j_common_ptr common) {
  auto* c = reinterpret_cast<j_decompress_ptr>(common);
  auto* s = reinterpret_cast<JpegScans*>(c->progress);
  for (int i = 0; i < c->comps_in_scan; ++i) s->components |= 1u << (c->cur_comp_info[i]->component_index & 31);
}

// After the data ran out: a cut inside a scan already stopped the decode
// (the decoder wanted bits that were not there), so what is left is a cut
// between scans. One scan: the picture is whole. Progressive: every
// coefficient of every component has come to full precision. Several
// sequential scans: every component had its scan.
bool jpeg_whole(const jpeg_decompress_struct& c, std::uint32_t seen) {
  if (c.progressive_mode) {
    for (int ci = 0; ci < c.num_components; ++ci)
      for (int k = 0; k < DCTSIZE2; ++k)
        if (c.coef_bits[ci][k] != 0) return false;
    return true;
  }
  const std::uint32_t all = c.num_components >= 32 ? ~0u : (1u << c.num_components) - 1;
  return (seen & all) == all;
}

// Every block of a component costs its first scan at least one bit with
// Huffman coding, so the scan bytes bound how many blocks there can be:
// a header claiming more is refused before anything is allocated for it.
bool jpeg_data_bears_out(const jpeg_decompress_struct& c) {
  std::uint64_t fewest = UINT64_MAX;
  for (int i = 0; i < c.num_components; ++i)
    fewest = std::min(fewest, std::uint64_t{c.comp_info[i].width_in_blocks} * c.comp_info[i].height_in_blocks);
  return fewest <= std::uint64_t{c.src->bytes_in_buffer} * 8;
}

// Only POD state lives in this frame, as longjmp leaves it; the pixels are
// the caller's. Empty `why`: decoded.
void run_jpeg(std::string_view bytes, const PictureCaps& caps, bool fast, RgbaImage* out, std::string* why) {
  jpeg_decompress_struct c;
  JpegFailure f;
  f.ran_out = false;
  JpegScans scans{};
  scans.mgr.progress_monitor = jpeg_scan_seen;
  c.err = jpeg_std_error(&f.mgr);
  f.mgr.error_exit = jpeg_stop;
  f.mgr.emit_message = jpeg_message;
  if (setjmp(f.jump)) {
    jpeg_destroy_decompress(&c);
    *why = f.message;
    return;
  }
  jpeg_create_decompress(&c);
  c.progress = &scans.mgr;
  jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK) {
    *why = "no picture in the data";
  } else if (over_caps(c.image_width, c.image_height, caps)) {
    *why = too_many_pixels(c.image_width, c.image_height).message;
  } else if (c.arith_code) {
    // Arithmetic coding has no per-block floor to check the claim against,
    // and no browser decodes it either.
    *why = "arithmetic coding is not supported";
  } else if (!jpeg_data_bears_out(c)) {
    *why = "the data is too short for its size";
  }
  if (!why->empty()) {
    jpeg_destroy_decompress(&c);
    return;
  }
  const bool several_scans = jpeg_has_multiple_scans(&c);
  c.out_color_space = JCS_EXT_RGBA;
  c.dct_method = fast ? JDCT_IFAST : JDCT_ISLOW;
  jpeg_start_decompress(&c);
  out->width = c.output_width;
  out->height = c.output_height;
  const std::size_t stride = std::size_t{c.output_width} * 4;
  out->pixels.resize(stride * c.output_height);
  while (c.output_scanline < c.output_height) {
    JSAMPROW row = out->pixels.data() + stride * c.output_scanline;
    jpeg_read_scanlines(&c, &row, 1);
  }
  // A picture of several scans was read to its end before its first line;
  // the progression is gone once the decode is finished.
  if (f.ran_out && several_scans && !jpeg_whole(c, scans.components)) *why = "the data ends before the picture does";
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
}

using SpngContext = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

Error png_error(int rc) { return err(std::string("png: ") + spng_strerror(rc)); }

Result<RgbaImage> decode_png(std::string_view bytes, const PictureCaps& caps) {
  SpngContext ctx(spng_ctx_new(0), spng_ctx_free);
  if (!ctx) return err(std::string("png: no decoder"));
  // No chunk can be longer than the bytes at hand, and the ancillary ones
  // kept along the way stay within the source's cap.
  spng_set_image_limits(ctx.get(), caps.max_side, caps.max_side);
  spng_set_chunk_limits(ctx.get(), bytes.size(), caps.max_bytes);
  if (int rc = spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size())) return png_error(rc);
  spng_ihdr ihdr{};
  if (int rc = spng_get_ihdr(ctx.get(), &ihdr)) return png_error(rc);
  if (over_caps(ihdr.width, ihdr.height, caps)) return too_many_pixels(ihdr.width, ihdr.height);
  if (int rc = spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE))
    return png_error(rc);
  // Row by row: the picture grows as its data decodes, never to a claimed
  // size ahead of it. An interlaced picture revisits its rows pass by pass.
  RgbaImage img;
  img.width = ihdr.width;
  img.height = ihdr.height;
  const std::size_t stride = std::size_t{ihdr.width} * 4;
  int rc = 0;
  do {
    spng_row_info row{};
    if ((rc = spng_get_row_info(ctx.get(), &row))) break;
    const std::size_t end = (std::size_t{row.row_num} + 1) * stride;
    if (img.pixels.size() < end) img.pixels.resize(end);
    rc = spng_decode_row(ctx.get(), img.pixels.data() + end - stride, stride);
  } while (rc == 0);
  if (rc != SPNG_EOI) return png_error(rc);
  // The checksum of the last image-data chunk is read only with the chunks
  // after the image: a picture whose data fails it is refused like any other.
  if ((rc = spng_decode_chunks(ctx.get()))) return png_error(rc);
  if (img.pixels.size() != stride * img.height) return err(std::string("png: rows missing"));
  return img;
}

// The source pixels that make one output pixel along one axis and their
// weights: a triangle as wide as the scale on each side (at least one
// pixel), edges clamped, weights summing to 1.
struct Taps {
  std::uint32_t first = 0;
  std::vector<float> weights;
};

std::vector<Taps> triangle_taps(std::uint32_t src, std::uint32_t dst) {
  const double scale = static_cast<double>(src) / dst;
  const double support = std::max(scale, 1.0);
  std::vector<Taps> out(dst);
  for (std::uint32_t o = 0; o < dst; ++o) {
    const double centre = (o + 0.5) * scale;
    const auto lo = static_cast<std::int64_t>(std::floor(centre - support));
    const auto hi = static_cast<std::int64_t>(std::ceil(centre + support));
    const std::int64_t first = std::clamp<std::int64_t>(lo, 0, src - 1);
    const std::int64_t last = std::clamp<std::int64_t>(hi, 0, src - 1);
    Taps& t = out[o];
    t.first = static_cast<std::uint32_t>(first);
    t.weights.assign(static_cast<std::size_t>(last - first + 1), 0.0f);
    double sum = 0;
    for (std::int64_t i = lo; i <= hi; ++i) {
      const double w = std::max(0.0, 1.0 - std::abs(i + 0.5 - centre) / support);
      if (w <= 0) continue;
      t.weights[static_cast<std::size_t>(std::clamp<std::int64_t>(i, first, last) - first)] += static_cast<float>(w);
      sum += w;
    }
    for (float& w : t.weights) w = static_cast<float>(w / sum);
  }
  return out;
}

}  // namespace

Result<RgbaImage> decode_jpeg_picture(std::string_view bytes, const PictureCaps& caps, bool fast) {
  if (bytes.size() > caps.max_bytes) return err(std::string("jpeg: more bytes than a picture may have"));
  RgbaImage img;
  std::string why;
  run_jpeg(bytes, caps, fast, &img, &why);
  if (!why.empty()) return err("jpeg: " + why);
  return img;
}

Result<RgbaImage> decode_picture(std::string_view bytes, const PictureCaps& caps) {
  auto header = check_image_header(bytes, caps.max_side);
  if (!header) return err(header.error());
  if (over_caps(header->width, header->height, caps)) return too_many_pixels(header->width, header->height);
  Result<RgbaImage> img = err(std::string("not a PNG or JPEG picture"));
  if (header->format == ImageFormat::Jpeg) {
    img = decode_jpeg_picture(bytes, caps);
  } else if (header->format == ImageFormat::Png) {
    img = bytes.size() > caps.max_bytes ? err(std::string("png: more bytes than a picture may have"))
                                        : decode_png(bytes, caps);
  }
  // The caps were checked on the header: the decoder must agree with it.
  if (img && (img->width != header->width || img->height != header->height))
    return err(std::string("size differs from its header"));
  return img;
}

RgbaImage fit_picture(RgbaImage image, std::uint32_t side) {
  const std::uint32_t larger = std::max(image.width, image.height);
  if (larger <= side || side == 0) return image;
  const double f = static_cast<double>(side) / larger;
  const auto w = std::max<std::uint32_t>(static_cast<std::uint32_t>(image.width * f), 1);
  const auto h = std::max<std::uint32_t>(static_cast<std::uint32_t>(image.height * f), 1);
  RgbaImage out;
  out.width = w;
  out.height = h;
  out.pixels.resize(static_cast<std::size_t>(w) * h * 4);
  // Rows first into floats, then columns. The buffers are filled before
  // they are read, so they skip the zeroing a vector would do.
  const std::vector<Taps> across = triangle_taps(image.width, w);
  const std::vector<Taps> down = triangle_taps(image.height, h);
  const std::size_t row_floats = static_cast<std::size_t>(w) * 4;
  std::unique_ptr<float[]> rows(new float[row_floats * image.height]);
  std::unique_ptr<float[]> line(new float[static_cast<std::size_t>(image.width) * 4]);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    const std::uint8_t* src = &image.pixels[static_cast<std::size_t>(y) * image.width * 4];
    for (std::size_t i = 0; i < static_cast<std::size_t>(image.width) * 4; ++i) line[i] = src[i];
    float* dst = &rows[static_cast<std::size_t>(y) * row_floats];
    for (std::uint32_t x = 0; x < w; ++x) {
      const Taps& t = across[x];
      const float* p = &line[static_cast<std::size_t>(t.first) * 4];
#if defined(__SSE2__)
      // One pixel's four channels per step.
      __m128 a = _mm_setzero_ps();
      for (const float wk : t.weights) {
        a = _mm_add_ps(a, _mm_mul_ps(_mm_set1_ps(wk), _mm_loadu_ps(p)));
        p += 4;
      }
      _mm_storeu_ps(dst + x * 4, a);
#else
      float a[4] = {0, 0, 0, 0};
      for (const float wk : t.weights) {
        for (int c = 0; c < 4; ++c) a[c] += wk * p[c];
        p += 4;
      }
      for (int c = 0; c < 4; ++c) dst[x * 4 + c] = a[c];
#endif
    }
  }
  std::vector<float> acc(row_floats);
  for (std::uint32_t y = 0; y < h; ++y) {
    const Taps& t = down[y];
    std::fill(acc.begin(), acc.end(), 0.0f);
    for (std::size_t k = 0; k < t.weights.size(); ++k) {
      const float wk = t.weights[k];
      const float* row = &rows[(t.first + k) * row_floats];
      for (std::size_t i = 0; i < row_floats; ++i) acc[i] += wk * row[i];
    }
    std::uint8_t* dst = &out.pixels[static_cast<std::size_t>(y) * row_floats];
    for (std::size_t i = 0; i < row_floats; ++i)
      dst[i] = static_cast<std::uint8_t>(std::clamp(acc[i] + 0.5f, 0.0f, 255.0f));
  }
  return out;
}

Result<RgbaImage> load_picture(std::string_view bytes, std::uint32_t fit_side, const PictureCaps& caps) {
  auto img = decode_picture(bytes, caps);
  if (!img) return img;
  return fit_picture(std::move(img).value(), fit_side);
}

}  // namespace vtl
