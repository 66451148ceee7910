/*
 * Turns PNG or JPEG bytes into RGBA pixels that fit a given side. The header check runs first and
 * its format picks the decoder; the decoded picture is then averaged down, and a failure at any
 * step gives no picture.
 */
#include "control/app_icon_image.hpp"

#include <algorithm>

#include "api/image_header.hpp"
#include "screen/screen.hpp"

#include <png.h>

namespace vtl {

namespace {

std::optional<RgbaImage> decode_png_rgba(std::string_view bytes, const ImageHeader& header) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  // The decoder must agree with the header already checked, so the buffer below is never sized
  // from other numbers.
  if (image.width != header.width || image.height != header.height) {
    png_image_free(&image);
    return std::nullopt;
  }
  RgbaImage out;
  out.width = image.width;
  out.height = image.height;
  // The size macro reads image.format, so the RGBA format has to be set before this.
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<RgbaImage> decode_app_icon(std::string_view bytes, std::uint32_t side) {
  // The header's size is checked before anything is unpacked.
  if (bytes.size() > 0x7fffffff || side == 0) return std::nullopt;
  const auto header = check_image_header(bytes);
  if (!header) return std::nullopt;
  std::optional<RgbaImage> source;
  if (header->format == ImageFormat::Jpeg) source = decode_jpeg_rgba(bytes);
  if (header->format == ImageFormat::Png) source = decode_png_rgba(bytes, *header);
  if (!source) return std::nullopt;
  const unsigned char* px = source->pixels.data();
  const std::uint32_t sw = source->width, sh = source->height;
  // Capped at 1 so small icons keep their size: 512 × 256 with side 128 gives 0.25, hence 128 ×
  // 64.
  const double scale = std::min(1.0, static_cast<double>(side) / std::max(sw, sh));
  RgbaImage out;
  // A thin picture may truncate to 0: 1000 × 2 with side 128 gives a height of 0.256, raised to 1.
  out.width = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(sw * scale));
  out.height = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(sh * scale));
  out.pixels.resize(std::size_t{out.width} * out.height * 4);
  // Each pixel averages the source block it covers.
  for (std::uint32_t y = 0; y < out.height; ++y) {
    // Neighbouring blocks share their bounds, so no row is skipped: 5 rows into 2 gives rows 0–1
    // and 2–4.
    const std::uint32_t y0 = y * sh / out.height, y1 = std::max(y0 + 1, (y + 1) * sh / out.height);
    for (std::uint32_t x = 0; x < out.width; ++x) {
      const std::uint32_t x0 = x * sw / out.width, x1 = std::max(x0 + 1, (x + 1) * sw / out.width);
      std::uint64_t sum[4] = {0, 0, 0, 0};
      for (std::uint32_t sy = y0; sy < y1; ++sy)
        for (std::uint32_t sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 4; ++c) sum[c] += px[(std::size_t{sy} * sw + sx) * 4 + c];
      const std::uint64_t count = std::uint64_t{y1 - y0} * (x1 - x0);
      for (int c = 0; c < 4; ++c)
        out.pixels[(std::size_t{y} * out.width + x) * 4 + c] = static_cast<std::uint8_t>(sum[c] / count);
    }
  }
  return out;
}

}  // namespace vtl
