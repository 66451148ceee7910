// Notification pictures and names from the daemon: lenient Base64, picture
// decoding under the caps, and the glyph and grouping rules over any text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "notifications/notification_rules.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto bytes = decode_lenient_base64(text)) {
    fuzz::check(bytes->size() <= size * 3 / 4, "Base64 never yields more than three bytes per four characters");
  }
  auto img = notification_picture(text);
  if (img.ok()) {
    fuzz::check(img->width > 0 && img->height > 0, "a picture has both sides");
    fuzz::check(img->width <= kNotificationArtSide && img->height <= kNotificationArtSide, "fitted under 192 px");
  }
  Notification n;
  const std::size_t cut = size / 2;
  n.app = std::string(text.substr(0, cut));
  n.summary = std::string(text.substr(cut));
  (void)app_glyph(n.app, n.summary);
  if (auto key = screenshot_notice_key(n)) fuzz::check(key->find('|') != std::string::npos, "a key joins two parts");
  return 0;
}
