#pragma once
// Reads an image's size from its header alone, so that a reply claiming an
// absurd size is refused before any decoder allocates for it.
#include <cstdint>
#include <string_view>

#include "util/result.hpp"

namespace vtl {

enum class ImageFormat { Jpeg, Png, Gif, Bmp, Webp };

struct ImageHeader {
  ImageFormat format;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

inline constexpr std::uint32_t kMaxImageSide = 8192;

// The format and size, or why the bytes are no image we can read.
Result<ImageHeader> read_image_header(std::string_view bytes);

// read_image_header, and a refusal (a decoding failure) when a side is
// zero or larger than `max_side`.
Result<ImageHeader> check_image_header(std::string_view bytes,
                                       std::uint32_t max_side = kMaxImageSide);

}  // namespace vtl
