#pragma once
// Gesture recognition on the two trackpads and the touchscreen. Runs on the
// input coordinator thread; time comes in as an argument.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "binds/bind.hpp"
#include "input/input_messages.hpp"

namespace vtl {

using InputInstant = std::chrono::steady_clock::time_point;
using Point2 = std::pair<float, float>;

struct TrackpadTracker {
  std::optional<InputInstant> start_time;
  Point2 start{}, last{}, far{};
  float far_distance = 0;
  float path = 0;
  std::optional<PadZone> start_cell;
  std::optional<Point2> lift;
  bool touching = false;
  bool click_held = false;
  bool clicked = false;
  bool click_tap_sent = false;
  bool fired = false;
  bool touch_reported = false;
};

// The column or row of the 8 × 8 zones under a trackpad coordinate of
// −1..1 (1 lies in cell 7); the gamepad page lights the same cell.
std::uint8_t touch_cell(float v);

// One trackpad sample (x, y_down in -1..1, row 0 of the zones at the top):
// updates the tracker and gives the gesture it completes, if any.
std::optional<GestureSpec> trackpad_sample(TrackpadTracker& t, PadSide side, bool touch_flag, float x, float y_down,
                                           InputInstant now);
// The pad's click button (codes 289, 290).
void trackpad_click(TrackpadTracker& t, bool pressed);

struct TouchscreenTracker {
  struct Slot {
    bool active = false;
    std::optional<std::size_t> index;
    // A coordinate of the start point that was filled in, not reported; the
    // finger's first report of it replaces the filler.
    bool start_x_filled = false, start_y_filled = false;
  };
  std::array<Slot, 10> slots{};
  std::vector<Point2> starts, ends;
  std::optional<InputInstant> gesture_start;
  std::uint32_t fingers_down = 0;
  std::uint32_t max_fingers = 0;
  bool contact = false;
  bool first_point_pending = false;
  Point2 single_start{}, last{};
};

void touch_point(TouchscreenTracker& t, const DeviceEvent::TouchPoint& p, InputInstant now);
// Contact up judges the gesture to reset the tracker; the judged gesture is
// returned but the coordinator does not post it (the shell recognises the
// window's own touches, so posting would reach the matcher twice).
std::optional<GestureSpec> touch_contact(TouchscreenTracker& t, bool down, InputInstant now);
// Judges and resets the touchscreen gesture; none without a start time.
std::optional<GestureSpec> classify_touch_gesture(TouchscreenTracker& t, InputInstant now);

// Left/right when |dx| > |dy|, else down/up (equal counts as vertical).
GestureDir swipe_direction(float dx, float dy);

// The touchscreen's rule, the same for the input threads' reports and the
// window's own touches, on what a gesture measured in fractions of the
// screen: a pinch when a pair of fingers changed its distance enough, else a
// swipe towards the main direction when the fingers' mean moved far enough,
// else a long press when held past kLongPress, else a tap.
struct TouchMeasure {
  std::optional<std::pair<float, float>> pair_distance;  // at the start and at the end
  float dx = 0, dy = 0;                                  // movement of the fingers' mean
  std::optional<std::chrono::steady_clock::duration> held;  // none when the clock went back
};
struct TouchVerdict {
  GestureKind kind = GestureKind::Tap;
  std::optional<GestureDir> dir;  // swipes only
};
TouchVerdict judge_touch(const TouchMeasure& m);

}  // namespace vtl
