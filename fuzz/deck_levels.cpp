// The deck's level and battery readings from program outputs and sysfs
// files: any text gives a reading in range or none.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "sys/levels.hpp"
#include "sys/sys.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto v = parse_wpctl_volume(text)) fuzz::check(v->volume <= 100, "wpctl volume within 0..100");
  if (auto v = parse_pactl_volume(text)) fuzz::check(*v <= 100, "pactl volume within 0..100");
  (void)parse_pactl_mute(text);
  if (auto b = parse_brightnessctl_percent(text)) fuzz::check(*b <= 100, "brightnessctl percent within 0..100");
  // A backlight's two files: the text split where it has a line break.
  const std::size_t cut = text.find('\n');
  const auto current = parse_sysfs_count(text.substr(0, cut));
  const auto max = parse_sysfs_count(cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1));
  if (current && max) fuzz::check(backlight_percent(*current, *max) <= 100, "backlight percent within 0..100");
  if (auto c = parse_capacity(text)) (void)c;
  if (auto h = parse_upower_headset(text)) {
    fuzz::check(h->percent <= 100, "headset battery within 0..100");
    fuzz::check(!h->name.empty(), "a headset has a name");
  }
  return 0;
}
