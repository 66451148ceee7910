/*
 * Translates raw input events into DeviceEvents, choosing by the device kind which codes count and
 * how their values are scaled. Most events are turned into output at once. Two things are
 * remembered between calls: the current touch slot, which later touch coordinates are attached to,
 * and the deck's trackpad positions, which are collected axis by axis and sent as a pair of
 * samples when the sync event closes the frame. Events therefore have to be passed in the order
 * the device gave them, and one mapper must not serve two devices.
 */
#include "input/evdev_map.hpp"

#include <algorithm>

namespace vtl {

namespace {
constexpr std::uint16_t kEvSyn = 0, kEvKey = 1, kEvAbs = 3;
constexpr std::uint16_t kBtnTouch = 330;

DeviceEvent axis(DeviceKind kind, std::uint16_t code, float v) { return DeviceEvent{DeviceEvent::Axis{kind, code, v}}; }
DeviceEvent touch_x(std::uint8_t slot, float v) { return DeviceEvent{DeviceEvent::TouchPoint{slot, v, {}, {}}}; }
DeviceEvent touch_y(std::uint8_t slot, float v) { return DeviceEvent{DeviceEvent::TouchPoint{slot, {}, v, {}}}; }
}  // namespace

// With a range of 0..255 the middle is 127.5, so 255 gives 1, 0 gives -1 and 127 about -0.004. An
// empty or reversed range gives 0, which avoids dividing by zero.
float scale_centred(const AxisRanges& ranges, std::uint16_t code, std::int32_t v) {
  const float fv = static_cast<float>(v);
  auto it = ranges.find(code);
  if (it == ranges.end()) return std::clamp(fv / 32767.0f, -1.0f, 1.0f);
  if (!(it->second.min < it->second.max)) return 0.0f;
  // In double: two close range ends can round to one float, which made the
  // half range 0 and the value NaN.
  const double lo = it->second.min, hi = it->second.max;
  return static_cast<float>(std::clamp((v - (lo + hi) * 0.5) / ((hi - lo) * 0.5), -1.0, 1.0));
}

// With a range of 0..200 a value of 50 gives 0.25, while 220 gives 1.1, as nothing is clamped
// here.
float scale_unit(const AxisRanges& ranges, std::uint16_t code, std::int32_t v) {
  const float fv = static_cast<float>(v);
  auto it = ranges.find(code);
  if (it == ranges.end()) return fv;
  if (!(it->second.min < it->second.max)) return 0.0f;
  const double lo = it->second.min, hi = it->second.max;
  return static_cast<float>((v - lo) / (hi - lo));
}

void EvdevMapper::map(std::uint16_t type, std::uint16_t code, std::int32_t v, std::vector<DeviceEvent>& out) {
  if (type == kEvAbs) {
    switch (kind_) {
      case DeviceKind::Gamepad:
        if (code == 0 || code == 1 || code == 3 || code == 4) out.push_back(axis(kind_, code, scale_centred(ranges_, code, v)));
        else if (code == 2 || code == 5 || code == 9 || code == 10) out.push_back(axis(kind_, code, scale_unit(ranges_, code, v)));
        else if (code == 16 || code == 17) out.push_back(axis(kind_, code, static_cast<float>(v)));
        break;
      case DeviceKind::DeckGamepad:
        // Codes 16 to 19 produce no event here: they only update the stored trackpad positions
        // until the next sync. The vertical ones are negated to make down positive, as the y_down
        // fields expect.
        if (code == 0 || code == 1 || code == 3 || code == 4) out.push_back(axis(kind_, code, scale_centred(ranges_, code, v)));
        else if (code == 2 || code == 5 || code == 9 || code == 10 || code == 20 || code == 21)
          out.push_back(axis(kind_, code, scale_unit(ranges_, code, v)));
        else if (code == 16) left_x_ = scale_centred(ranges_, code, v);
        else if (code == 18) right_x_ = scale_centred(ranges_, code, v);
        else if (code == 17) left_y_down_ = -scale_centred(ranges_, code, v);
        else if (code == 19) right_y_down_ = -scale_centred(ranges_, code, v);
        break;
      case DeviceKind::Motion:
        out.push_back(axis(kind_, code, static_cast<float>(v)));
        break;
      case DeviceKind::Touch:
        // The slot stays selected for the codes 53, 54 and 57 that follow, until another slot
        // event. Codes 0 and 1 carry no slot and go to slot 0.
        if (code == 47) slot_ = static_cast<std::uint8_t>(std::clamp(v, 0, 9));
        else if (code == 53) out.push_back(touch_x(slot_, scale_unit(ranges_, code, v)));
        else if (code == 54) out.push_back(touch_y(slot_, scale_unit(ranges_, code, v)));
        else if (code == 57) out.push_back(DeviceEvent{DeviceEvent::TouchPoint{slot_, {}, {}, v}});
        else if (code == 0) out.push_back(touch_x(0, scale_unit(ranges_, code, v)));
        else if (code == 1) out.push_back(touch_y(0, scale_unit(ranges_, code, v)));
        break;
      case DeviceKind::Keys:
        break;
    }
    return;
  }
  if (type == kEvKey) {
    // On a touch device this key means contact with the surface, so it becomes a TouchContact
    // rather than a Key.
    if (kind_ == DeviceKind::Touch && code == kBtnTouch) {
      out.push_back(DeviceEvent{DeviceEvent::TouchContact{v != 0}});
      return;
    }
    out.push_back(DeviceEvent{DeviceEvent::Key{kind_, code, v, name_}});
    return;
  }
  // Both pads are sent at each sync, moved or not. The touch flag is false and the pressure 0
  // because these axes carry neither; trackpad_sample can infer a touch from the position alone.
  if (type == kEvSyn && code == 0 && kind_ == DeviceKind::DeckGamepad) {
    out.push_back(DeviceEvent{DeviceEvent::TrackpadSample{0, false, 0, left_x_, left_y_down_}});
    out.push_back(DeviceEvent{DeviceEvent::TrackpadSample{1, false, 0, right_x_, right_y_down_}});
  }
}

}  // namespace vtl
