#pragma once
// Pictures from outside bytes (covers, notification images, icons): the
// header is checked against the caps before any decoder allocates, PNG
// (libspng) and JPEG (libjpeg-turbo) are decoded from memory to 8-bit RGBA
// and refused on any fault in the data, and a picture is fitted under a
// side with a triangle filter.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "api/http_agent.hpp"
#include "api/image_header.hpp"
#include "util/result.hpp"

namespace vtl {

// A decoded image as the renderer takes it.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// What a picture from one source may be: its sides, its pixels and its
// bytes (a reply's cap by default).
struct PictureCaps {
  std::uint32_t max_side = kMaxImageSide;
  std::uint64_t max_pixels = std::uint64_t{kMaxImageSide} * kMaxImageSide;
  std::size_t max_bytes = kMaxReplyBytes;
};

// PNG or JPEG bytes to RGBA. Refused (with the reason) when the header is
// not one of them, the picture is over a cap, or the decoder stops anywhere
// in the data.
Result<RgbaImage> decode_picture(std::string_view bytes, const PictureCaps& caps = {});

// JPEG alone, as the screen stream sends it; `fast` takes the quicker,
// slightly less exact transform.
Result<RgbaImage> decode_jpeg_picture(std::string_view bytes, const PictureCaps& caps = {}, bool fast = false);

// When the larger side is over `side`, scaled by side / larger (each side
// truncated, at least 1) with a triangle filter; otherwise unchanged.
RgbaImage fit_picture(RgbaImage image, std::uint32_t side);

// decode_picture, then fit_picture.
Result<RgbaImage> load_picture(std::string_view bytes, std::uint32_t fit_side, const PictureCaps& caps = {});

}  // namespace vtl
