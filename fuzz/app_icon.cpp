// Application icons from the computer: whatever the bytes, a decoded icon
// fits its box and holds exactly its pixels.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "control/app_icon_image.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto icon = decode_app_icon(bytes, 128)) {
    fuzz::check(icon->width >= 1 && icon->height >= 1, "an icon has both sides");
    fuzz::check(icon->width <= 128 && icon->height <= 128, "an icon fits its box");
    fuzz::check(icon->pixels.size() == std::size_t{icon->width} * icon->height * 4, "four bytes per pixel");
  }
  return 0;
}
