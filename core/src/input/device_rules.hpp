#pragma once
// What the device scan decides about one device, without touching any.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "i18n/tr.hpp"

namespace vtl {

// One event device as the evdev reader reports it.
struct DeviceInfo {
  std::string name;
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
  std::set<std::uint16_t> keys;
  std::set<std::uint16_t> abs;
};

bool has_gamepad_buttons(const DeviceInfo& d);
bool is_deck_gamepad(const DeviceInfo& d);
bool is_touch_capable(const DeviceInfo& d);
bool has_motion_name(const DeviceInfo& d);
// The virtual gamepad that Steam Input makes of the controller (28DE:11FF).
bool is_steam_virtual_pad(const DeviceInfo& d);

// A hidraw uevent text whose HID_ID names the deck's controller (28DE:1205).
bool uevent_is_deck_controller(std::string_view uevent);

// "{name} · {path}", "input" for a nameless device.
std::string device_label(std::string_view name, std::string_view path);

// The shown text of a scan status code; any other text comes back as is.
std::string input_status_text(UiLang lang, std::string_view code);

}  // namespace vtl
