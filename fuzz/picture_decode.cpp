// Pictures from outside bytes: decoded or refused, never a size beyond the
// cap, and the fitted picture within its side.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "picture/picture.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // A small cap keeps each run quick while every path is still taken.
  auto img = load_picture(bytes, 64, PictureCaps{512, 512 * 512});
  if (img.ok()) {
    fuzz::check(img->width > 0 && img->height > 0, "a picture has both sides");
    fuzz::check(img->width <= 64 && img->height <= 64, "a fitted picture is within its side");
    fuzz::check(img->pixels.size() == std::size_t{img->width} * img->height * 4, "RGBA pixels fill the picture");
  }
  return 0;
}
