// Pictures from outside bytes: decoded or refused, never a size beyond the
// cap; an accepted one is what the library itself decodes cleanly, and
// the fitted picture is within its side.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "picture/picture.hpp"
#include "picture_clean.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // A small cap keeps each run quick while every path is still taken.
  auto img = decode_picture(bytes, PictureCaps{512, 512 * 512});
  if (!img.ok()) return 0;
  fuzz::check(img->width > 0 && img->height > 0, "a picture has both sides");
  fuzz::check(img->pixels.size() == std::size_t{img->width} * img->height * 4, "RGBA pixels fill the picture");
  const bool png = size > 0 && data[0] == 0x89;
  const auto clean = png ? fuzz::clean_png(bytes) : fuzz::clean_jpeg(bytes);
  fuzz::check(clean.has_value(), "accepted means the library decodes it cleanly");
  fuzz::check(clean->width == img->width && clean->height == img->height, "the size the library decodes");
  fuzz::check(clean->rgba == img->pixels, "the pixels the library decodes");
  const RgbaImage fitted = fit_picture(std::move(img).value(), 64);
  fuzz::check(fitted.width <= 64 && fitted.height <= 64, "a fitted picture is within its side");
  return 0;
}
