#include "picture/picture.hpp"

#include <turbojpeg.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace vtl {

namespace {

Result<RgbaImage> decode_jpeg(std::string_view bytes, const ImageHeader& header) {
  tjhandle tj = tjInitDecompress();
  if (!tj) return err(std::string("jpeg: ") + tjGetErrorStr());
  RgbaImage img;
  img.width = header.width;
  img.height = header.height;
  img.pixels.resize(static_cast<std::size_t>(img.width) * img.height * 4);
  const int rc = tjDecompress2(tj, reinterpret_cast<const unsigned char*>(bytes.data()),
                               static_cast<unsigned long>(bytes.size()), img.pixels.data(),
                               static_cast<int>(img.width), 0, static_cast<int>(img.height), TJPF_RGBA, 0);
  // A warning (a truncated tail, say) still leaves a usable picture.
  const bool fatal = rc != 0 && tjGetErrorCode(tj) == TJERR_FATAL;
  std::string why = fatal ? std::string("jpeg: ") + tjGetErrorStr2(tj) : std::string();
  tjDestroy(tj);
  if (fatal) return err(std::move(why));
  return img;
}

// Every chunk's declared length must fit in the bytes that follow it: the
// decoder would otherwise allocate whatever a forged length asks for. An
// empty data chunk is refused too: the decoder copies it from a null buffer.
bool png_chunks_fit(std::string_view bytes) {
  std::size_t at = 8;
  while (at + 12 <= bytes.size()) {
    const auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    const std::uint32_t len = (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
    if (len > bytes.size() - at - 12) return false;
    const std::string_view type = bytes.substr(at + 4, 4);
    if (type == "IEND") return true;
    if (type == "IDAT" && len == 0) return false;
    at += 12 + std::size_t{len};
  }
  return at == bytes.size();
}

Result<RgbaImage> decode_png(std::string_view bytes) {
  if (!png_chunks_fit(bytes)) return err(std::string("png: a chunk runs past the end"));
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!px) return err(std::string("png: ") + stbi_failure_reason());
  RgbaImage img;
  img.width = static_cast<std::uint32_t>(w);
  img.height = static_cast<std::uint32_t>(h);
  img.pixels.assign(px, px + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(px);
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

Result<RgbaImage> decode_picture(std::string_view bytes, std::uint32_t max_side) {
  auto header = check_image_header(bytes, max_side);
  if (!header) return err(header.error());
  switch (header->format) {
    case ImageFormat::Jpeg: return decode_jpeg(bytes, *header);
    case ImageFormat::Png: {
      auto img = decode_png(bytes);
      // The header and the decoder must agree: the size cap was checked on the header.
      if (img && (img->width != header->width || img->height != header->height))
        return err(std::string("png: size differs from its header"));
      return img;
    }
    default: return err(std::string("not a PNG or JPEG picture"));
  }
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

Result<RgbaImage> load_picture(std::string_view bytes, std::uint32_t fit_side, std::uint32_t max_side) {
  auto img = decode_picture(bytes, max_side);
  if (!img) return img;
  return fit_picture(std::move(img).value(), fit_side);
}

}  // namespace vtl
