/*
 * Decodes the controller's raw HID report and turns it into the same DeviceEvents that the evdev
 * path produces. decode_deck_report is stateless and either accepts a whole report or rejects it.
 * handle_hid_read compares the result with the values last sent, kept in HidReportState, and emits
 * axes, motion and buttons only when they change, while trackpad samples go out for each accepted
 * report. Rejected reports are counted in the same state, and a long unbroken run of them produces
 * a notice.
 */
#include "input/hid_report.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace vtl {

namespace {

struct ButtonBit {
  std::uint8_t byte;
  std::uint8_t bit;
};
// Entry i here and entry i of kDeckReportButtonCodes describe the same button, so both tables must
// be changed together: {10, 1} at index 17 belongs to code 289.
constexpr std::array<ButtonBit, kDeckReportButtons> kButtonBits{{
    {8, 0}, {8, 1}, {8, 2}, {8, 3}, {8, 4}, {8, 5}, {8, 6}, {8, 7},
    {9, 0}, {9, 1}, {9, 2}, {9, 3}, {9, 4}, {9, 5}, {9, 6}, {9, 7},
    {10, 0}, {10, 1}, {10, 2}, {10, 6}, {11, 2}, {13, 1}, {13, 2}, {14, 2},
}};

// Low byte first: the bytes 00 80 give 0x8000, which is -32768. Neither this nor u16 checks that
// `at + 1` lies within the span.
std::int16_t s16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)));
}
std::uint16_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
// The clamp matters at one value: -32768 / 32767 falls slightly below -1.
float unit_s16(std::int16_t v) { return std::clamp(static_cast<float>(v) / 32767.0f, -1.0f, 1.0f); }
float trigger(std::uint16_t v) { return std::min(static_cast<float>(v) / 32767.0f, 1.0f); }
// Negation in 16 bits: -(-32768) stays -32768.
std::int16_t wrap_neg(std::int16_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(-static_cast<std::uint16_t>(v))); }

std::string hex_prefix(const std::vector<std::uint8_t>& bytes) {
  std::string out;
  const std::size_t n = std::min<std::size_t>(bytes.size(), 16);
  for (std::size_t i = 0; i < n; ++i) {
    // Exactly room for a space, two digits and the terminating NUL.
    char buf[4];
    std::snprintf(buf, sizeof buf, i ? " %02x" : "%02x", bytes[i]);
    out += buf;
  }
  return out;
}

}  // namespace

const std::array<std::uint16_t, kDeckReportButtons> kDeckReportButtonCodes{
    313, 312, 311, 310, 308, 305, 307, 304, 544, 547, 546, 545, 314, 316, 315, 706,
    707, 289, 290, 317, 318, 704, 705, 294};

std::optional<DeckReport> decode_deck_report(std::span<const std::uint8_t> b) {
  // The size is tested first because the header bytes and the fixed offsets below are read without
  // further checks.
  if (b.size() != kDeckReportSize || b[0] != 1 || b[1] != 0 || b[2] != 9) return std::nullopt;
  DeckReport r;
  for (std::size_t i = 0; i < kDeckReportButtons; ++i) r.buttons[i] = (b[kButtonBits[i].byte] >> kButtonBits[i].bit) & 1;
  r.left_touch = (b[10] >> 3) & 1;
  r.right_touch = (b[10] >> 4) & 1;
  r.left_x = unit_s16(s16(b, 16));
  r.left_y_down = -unit_s16(s16(b, 18));
  r.right_x = unit_s16(s16(b, 20));
  r.right_y_down = -unit_s16(s16(b, 22));
  r.left_pressure = u16(b, 56);
  r.right_pressure = u16(b, 58);
  // The order has to match kDeckReportAxisCodes, which handle_hid_read indexes in parallel.
  r.axes = {unit_s16(s16(b, 48)), -unit_s16(s16(b, 50)), unit_s16(s16(b, 52)), -unit_s16(s16(b, 54)),
            trigger(u16(b, 44)), trigger(u16(b, 46))};
  const std::int16_t a0 = s16(b, 24), a1 = s16(b, 26), a2 = s16(b, 28);
  const std::int16_t g0 = s16(b, 30), g1 = s16(b, 32), g2 = s16(b, 34);
  // Both triples are reordered the same way: first, third, then the second negated.
  r.motion = {a0, a2, wrap_neg(a1), g0, g2, wrap_neg(g1)};
  return r;
}

void handle_hid_read(HidReportState& s, std::span<const std::uint8_t> bytes, const std::string& path,
                     std::vector<DeviceEvent>& out) {
  const auto report = decode_deck_report(bytes);
  if (!report) {
    if (!s.first_unexpected) s.first_unexpected.emplace(bytes.begin(), bytes.end());
    // Stops at the maximum, since wrapping round would reach 50 again and repeat the notice.
    if (s.unexpected < std::numeric_limits<std::uint32_t>::max()) ++s.unexpected;
    // Equality gives one notice per run of bad reports. It shows the run's first report, and an
    // accepted report in between starts the count afresh.
    if (s.unexpected == 50) out.push_back(reader_notice_event(path + ": unexpected report " + hex_prefix(*s.first_unexpected)));
    return;
  }
  s.first_unexpected.reset();
  s.unexpected = 0;
  const DeckReport& r = *report;
  out.push_back(DeviceEvent{DeviceEvent::TrackpadSample{0, r.left_touch, r.left_pressure, r.left_x, r.left_y_down}});
  out.push_back(DeviceEvent{DeviceEvent::TrackpadSample{1, r.right_touch, r.right_pressure, r.right_x, r.right_y_down}});
  for (std::size_t i = 0; i < r.axes.size(); ++i) {
    // The comparison is with the value last sent, not last read, so a slow drift in tiny steps is
    // still reported once it adds up to more than 0.0005.
    if (std::fabs(r.axes[i] - s.axes[i]) > 0.0005f) {
      out.push_back(DeviceEvent{DeviceEvent::Axis{DeviceKind::DeckGamepad, kDeckReportAxisCodes[i], r.axes[i]}});
      s.axes[i] = r.axes[i];
    }
  }
  for (std::size_t i = 0; i < r.motion.size(); ++i) {
    // Raw integers are compared exactly here, so a change of a single unit is sent.
    if (r.motion[i] != s.motion[i]) {
      out.push_back(DeviceEvent{DeviceEvent::Axis{DeviceKind::Motion, static_cast<std::uint16_t>(i),
                                                  static_cast<float>(r.motion[i])}});
      s.motion[i] = r.motion[i];
    }
  }
  for (std::size_t i = 0; i < kDeckReportButtons; ++i) {
    if (r.buttons[i] != s.buttons[i]) {
      out.push_back(DeviceEvent{DeviceEvent::Key{DeviceKind::DeckGamepad, kDeckReportButtonCodes[i],
                                                 r.buttons[i] ? 1 : 0, "Steam Deck"}});
      s.buttons[i] = r.buttons[i];
    }
  }
}

}  // namespace vtl
