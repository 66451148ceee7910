/*
 * Answers yes-or-no questions about an input device from plain data: the code sets, name and ids
 * in a DeviceInfo, or the text of a uevent. The predicates share no state and can overlap: a
 * device that passes is_deck_gamepad also passes has_gamepad_buttons, so code that sorts devices
 * has to test the narrower one first. The remaining functions build texts for display, the
 * translated ones through tr().
 */
#include "input/device_rules.hpp"

#include <charconv>
#include <optional>


namespace vtl {

namespace {

// The whole text has to be hex digits after an optional '+': an "0x" prefix, trailing characters
// or a value above 32 bits gives nullopt.
std::optional<std::uint32_t> hex_u32(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  std::uint32_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Only `hay` is lowered, so `needle` has to be passed in lower case.
bool contains_ascii_ci(std::string_view hay, std::string_view needle) {
  std::string lower(hay);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower.find(needle) != std::string::npos;
}

}  // namespace

bool has_gamepad_buttons(const DeviceInfo& d) { return d.keys.count(304) || d.keys.count(305) || d.keys.count(316); }
bool is_deck_gamepad(const DeviceInfo& d) { return has_gamepad_buttons(d) && d.abs.count(18); }
bool is_touch_capable(const DeviceInfo& d) { return d.abs.count(53) || (d.keys.count(330) && d.abs.count(0)); }
bool has_motion_name(const DeviceInfo& d) {
  return contains_ascii_ci(d.name, "motion") || contains_ascii_ci(d.name, "gyro") || contains_ascii_ci(d.name, "accel");
}
bool is_steam_virtual_pad(const DeviceInfo& d) { return d.vendor == 0x28DE && d.product == 0x11FF; }

// In "HID_ID=0003:000028DE:00001205" the first field is skipped and the next two are compared as
// numbers, so leading zeros and letter case do not matter. A line with too few fields is passed
// over and the search goes on.
bool uevent_is_deck_controller(std::string_view text) {
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.starts_with("HID_ID=")) continue;
    std::string_view value = line.substr(7);
    const std::size_t c1 = value.find(':');
    if (c1 == std::string_view::npos) continue;
    std::string_view rest = value.substr(c1 + 1);
    const std::size_t c2 = rest.find(':');
    if (c2 == std::string_view::npos) continue;
    std::string_view third = rest.substr(c2 + 1);
    // Drops a possible fourth field; without another colon find gives npos and the text stays
    // whole.
    third = third.substr(0, third.find(':'));
    if (hex_u32(rest.substr(0, c2)) == 0x28DEu && hex_u32(third) == 0x1205u) return true;
  }
  return false;
}

std::string device_label(std::string_view name, std::string_view path) {
  std::string out(name.empty() ? std::string_view("input") : name);
  out += " \u00b7 ";
  out += path;
  return out;
}

std::string input_status_text(UiLang lang, std::string_view code) {
  if (code == "no-devices")
    return tr(lang, "не найдено доступных устройств ввода. добавьте пользователя в группу input.",
              "no readable input devices. add the user to the input group.");
  if (code == "linux-only")
    return tr(lang, "чтение контроллера steam deck доступно только в linux", "steam deck controller input is linux only");
  if (code == "deck-hidraw")
    return tr(lang,
              "тачпады недоступны: steam input держит контроллер, а сырой hidraw-узел не читается. проверьте "
              "доступ к /dev/hidraw* (группа input).",
              "touchpads are unavailable: steam input holds the controller and its raw HID node cannot be read. "
              "check access to /dev/hidraw* (input group).");
  return std::string(code);
}

}  // namespace vtl
