#pragma once
// Pictures from outside bytes (covers, notification images, icons): the
// header is checked before any decoder allocates, PNG and JPEG are decoded
// from memory to 8-bit RGBA, and a picture is fitted under a side with a
// triangle filter.
#include <cstdint>
#include <string_view>
#include <vector>

#include "api/image_header.hpp"
#include "util/result.hpp"

namespace vtl {

// A decoded image as the renderer takes it.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// PNG or JPEG bytes to RGBA. Refused (with the reason) when the header is
// not one of them or a side is over `max_side`.
Result<RgbaImage> decode_picture(std::string_view bytes, std::uint32_t max_side = kMaxImageSide);

// When the larger side is over `side`, scaled by side / larger (each side
// truncated, at least 1) with a triangle filter; otherwise unchanged.
RgbaImage fit_picture(RgbaImage image, std::uint32_t side);

// decode_picture, then fit_picture.
Result<RgbaImage> load_picture(std::string_view bytes, std::uint32_t fit_side,
                               std::uint32_t max_side = kMaxImageSide);

}  // namespace vtl
