#pragma once
// The built-in controller's 64-byte state report, read from its raw HID node
// while Steam Input holds the controller, and the reader's bookkeeping that
// turns a stream of reports into the same DeviceEvents the event devices give.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "input/input_messages.hpp"

namespace vtl {

inline constexpr std::size_t kDeckReportSize = 64;
inline constexpr std::size_t kDeckReportButtons = 24;
// The input code of each report button, in report order.
extern const std::array<std::uint16_t, kDeckReportButtons> kDeckReportButtonCodes;
// The stick and trigger axes in send order: lx, ly, rx, ry, lt, rt.
inline constexpr std::array<std::uint16_t, 6> kDeckReportAxisCodes{0, 1, 3, 4, 21, 20};

struct DeckReport {
  std::array<bool, kDeckReportButtons> buttons{};
  bool left_touch = false, right_touch = false;
  // Trackpads: the report's y grows towards the pad's top; these are
  // negated, down-positive like the screen.
  float left_x = 0, left_y_down = 0, right_x = 0, right_y_down = 0;
  std::uint16_t left_pressure = 0, right_pressure = 0;
  std::array<float, 6> axes{};            // kDeckReportAxisCodes order
  std::array<std::int16_t, 6> motion{};  // accel x y z, gyro x y z
};

// None for anything but a 64-byte controller state report.
std::optional<DeckReport> decode_deck_report(std::span<const std::uint8_t> bytes);

// What the raw reader remembers between reads.
struct HidReportState {
  std::array<bool, kDeckReportButtons> buttons{};
  std::array<float, 6> axes{};
  std::array<std::int16_t, 6> motion{};
  std::uint32_t unexpected = 0;  // saturating
  std::optional<std::vector<std::uint8_t>> first_unexpected;
};

// One read of the node: appends the messages it produces. `path` names the
// node in the notice about a run of odd reports.
void handle_hid_read(HidReportState& state, std::span<const std::uint8_t> bytes, const std::string& path,
                     std::vector<DeviceEvent>& out);

}  // namespace vtl
