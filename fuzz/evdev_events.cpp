// Kernel input records of one device: the first bytes choose the device's
// kind and one axis range, then each 8 bytes are a (type, code, value)
// record. Every message is well formed whatever the device reports.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_check.hpp"
#include "input/evdev_map.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  if (size < 11) return 0;
  const auto kind = static_cast<DeviceKind>(data[0] % 5);
  std::uint16_t axis;
  std::int32_t min, max;
  std::memcpy(&axis, data + 1, 2);
  std::memcpy(&min, data + 3, 4);
  std::memcpy(&max, data + 7, 4);
  EvdevMapper mapper(kind, "fuzz", AxisRanges{{static_cast<std::uint16_t>(axis % 64), AxisRange{min, max}}});
  std::vector<DeviceEvent> out;
  for (std::size_t at = 11; at + 8 <= size; at += 8) {
    std::uint16_t type, code;
    std::int32_t value;
    std::memcpy(&type, data + at, 2);
    std::memcpy(&code, data + at + 2, 2);
    std::memcpy(&value, data + at + 4, 4);
    out.clear();
    mapper.map(type, code, value, out);
    for (const DeviceEvent& ev : out) {
      if (auto* p = std::get_if<DeviceEvent::TouchPoint>(&ev.v)) {
        fuzz::check(p->slot <= 9, "touch slots stay in 0..9");
        fuzz::check((p->x ? 1 : 0) + (p->y ? 1 : 0) + (p->tracking_id ? 1 : 0) == 1, "one field per touch point");
      }
      if (auto* t = std::get_if<DeviceEvent::TrackpadSample>(&ev.v))
        fuzz::check(std::fabs(t->x) <= 1.0f && std::fabs(t->y_down) <= 1.0f, "deck trackpads in -1..1");
      if (auto* a = std::get_if<DeviceEvent::Axis>(&ev.v); a && kind == DeviceKind::Gamepad && a->code <= 4 && a->code != 2)
        fuzz::check(std::fabs(a->value) <= 1.0f, "sticks in -1..1");
    }
  }
  return 0;
}
