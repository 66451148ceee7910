#pragma once
// The libraries' own decode of a picture, for the property "an accepted
// picture is what the library decodes from the clean file": nothing of the
// app's decoder is used here.
#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>
#include <spng.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vtl::fuzz {

struct CleanPicture {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

namespace detail {
struct JpegErrors {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  bool dirty;
};
[[noreturn]] inline void jpeg_exit(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegErrors*>(c->err)->jump, 1); }
// Bytes skipped before a marker and the end of the data (the file may lack
// its end marker) make up nothing; any other warning means lines the
// library filled in rather than decoded. Whether a picture of several scans
// had them all is left to the tests.
inline void jpeg_warn(j_common_ptr c, int level) {
  const int code = c->err->msg_code;
  if (level < 0 && code != JWRN_EXTRANEOUS_DATA && code != JWRN_JPEG_EOF)
    reinterpret_cast<JpegErrors*>(c->err)->dirty = true;
}
inline void jpeg_run(const std::string& file, CleanPicture* out, bool* ok) {
  jpeg_decompress_struct c;
  JpegErrors e;
  e.dirty = false;
  c.err = jpeg_std_error(&e.mgr);
  e.mgr.error_exit = jpeg_exit;
  e.mgr.emit_message = jpeg_warn;
  if (setjmp(e.jump)) {
    jpeg_destroy_decompress(&c);
    return;
  }
  jpeg_create_decompress(&c);
  jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(file.data()), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&c, TRUE);
  c.out_color_space = JCS_EXT_RGBA;
  c.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&c);
  out->width = c.output_width;
  out->height = c.output_height;
  const std::size_t stride = std::size_t{c.output_width} * 4;
  out->rgba.resize(stride * c.output_height);
  while (c.output_scanline < c.output_height) {
    JSAMPROW row = out->rgba.data() + stride * c.output_scanline;
    jpeg_read_scanlines(&c, &row, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  *ok = !e.dirty;
}
}  // namespace detail

// libjpeg on the file: the picture when no line of it was made up.
inline std::optional<CleanPicture> clean_jpeg(std::string_view bytes) {
  const std::string file(bytes);
  CleanPicture out;
  bool ok = false;
  detail::jpeg_run(file, &out, &ok);
  if (!ok) return std::nullopt;
  return out;
}

// libspng decoding the whole image at once and then the chunks after it.
inline std::optional<CleanPicture> clean_png(std::string_view bytes) {
  spng_ctx* ctx = spng_ctx_new(0);
  if (!ctx) return std::nullopt;
  std::optional<CleanPicture> out;
  spng_ihdr ihdr{};
  std::size_t size = 0;
  if (spng_set_png_buffer(ctx, bytes.data(), bytes.size()) == 0 && spng_get_ihdr(ctx, &ihdr) == 0 &&
      spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0) {
    CleanPicture p{ihdr.width, ihdr.height, std::vector<std::uint8_t>(size)};
    if (spng_decode_image(ctx, p.rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0 &&
        spng_decode_chunks(ctx) == 0)
      out = std::move(p);
  }
  spng_ctx_free(ctx);
  return out;
}

}  // namespace vtl::fuzz
