// JPEG from outside bytes: accepted means libjpeg-turbo decodes it without
// making up a line (no data ran out, no bad code), to the same pixels.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "picture/picture.hpp"
#include "picture_clean.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // A small cap keeps each run quick while every path is still taken.
  auto img = decode_jpeg_picture(bytes, PictureCaps{512, 512 * 512});
  if (!img.ok()) {
    fuzz::check(!img.error().empty(), "a refusal says why");
    return 0;
  }
  fuzz::check(img->width > 0 && img->height > 0, "a picture has both sides");
  const auto clean = fuzz::clean_jpeg(bytes);
  fuzz::check(clean.has_value(), "accepted means libjpeg-turbo made up no line");
  fuzz::check(clean->width == img->width && clean->height == img->height, "the size libjpeg-turbo decodes");
  fuzz::check(clean->rgba == img->pixels, "the pixels libjpeg-turbo decodes");
  return 0;
}
