#pragma once
// Turning a Linux input_event of one device into DeviceEvents, by the kind
// the device scan gave the device. The thread around it lives in deck/.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "input/input_messages.hpp"

namespace vtl {

struct AxisRange {
  std::int32_t min = 0;
  std::int32_t max = 0;
};
using AxisRanges = std::map<std::uint16_t, AxisRange>;

// -1..1 around the middle of the range (v / 32767 without one).
float scale_centred(const AxisRanges& ranges, std::uint16_t code, std::int32_t v);
// 0..1 over the range, not clamped (v unchanged without one).
float scale_unit(const AxisRanges& ranges, std::uint16_t code, std::int32_t v);

// Per-reader state: the touch slot and the deck's last trackpad positions.
class EvdevMapper {
 public:
  EvdevMapper(DeviceKind kind, std::string name, AxisRanges ranges)
      : kind_(kind), name_(std::move(name)), ranges_(std::move(ranges)) {}
  void map(std::uint16_t type, std::uint16_t code, std::int32_t value, std::vector<DeviceEvent>& out);
  const std::string& name() const { return name_; }

 private:
  DeviceKind kind_;
  std::string name_;
  AxisRanges ranges_;
  std::uint8_t slot_ = 0;
  float left_x_ = 0, left_y_down_ = 0, right_x_ = 0, right_y_down_ = 0;
};

}  // namespace vtl
