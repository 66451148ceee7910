/*
 * Feeds timed samples to the trackpad and touchscreen trackers and checks which gesture comes out.
 * A trackpad is judged on each sample, so a gesture can appear during the touch or at its lift. A
 * touchscreen collects points first and is judged afterwards, by classify_touch_gesture or when
 * contact ends. The trackers keep their state between calls, so each step depends on the ones
 * before it in the same test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "input/gestures.hpp"

using namespace vtl;
using namespace std::chrono_literals;

namespace {

// One hour past the clock's zero leaves room for times before the start, such as kT0 - 5s in the
// last test.
const InputInstant kT0 = InputInstant{} + std::chrono::hours(1);

// Positions in the tracker's 0..1 space, turned into the reader's -1..1.
struct Pad {
  TrackpadTracker t;
  PadSide side = PadSide::Right;
  std::optional<GestureSpec> at(float x, float y, std::chrono::nanoseconds when, bool touch = true) {
    return trackpad_sample(t, side, touch, x * 2 - 1, y * 2 - 1, kT0 + when);
  }
  // The lift is sent at the centre because a sample without the touch flag still counts as a touch
  // when it is away from the centre.
  std::optional<GestureSpec> lift(std::chrono::nanoseconds when) { return at(0.5f, 0.5f, when, false); }
};

GestureSpec pad(GestureKind k, std::optional<PadZone> zone = {}, std::optional<GestureDir> dir = {}) {
  return GestureSpec{k, 1, dir, PadSide::Right, zone};
}

}  // namespace

TEST(TrackpadGestures, SwipeTapAndLongPress) {
  struct Step {
    float x, y;
    int ms;
    bool touch = true;
  };
  // In the wandering row the moves of 0.05, 0.08 and 0.06 add up to 0.19 at 30 ms, past the 0.15
  // limit, while 20 ms had only 0.13. The finger is then 0.03 below its start, so the swipe is
  // Down even though the next sample lies above the start.
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::optional<GestureSpec> during;  // sent by a sample while touching
    std::optional<GestureSpec> at_lift;
  } cases[] = {
      {"moves 0.09: swipe at once", {{0.3f, 0.3f, 0}, {0.39f, 0.3f, 50}}, pad(GestureKind::Swipe, {}, GestureDir::Right), {}},
      {"wanders 0.15 of path near the start",
       {{0.3f, 0.3f, 0}, {0.3f, 0.35f, 10}, {0.3f, 0.27f, 20}, {0.3f, 0.33f, 30}, {0.3f, 0.29f, 40}},
       pad(GestureKind::Swipe, {}, GestureDir::Down), {}},
      {"quick touch in the corner", {{0.0f, 0.0f, 0}, {0.0f, 0.0f, 100}}, {}, pad(GestureKind::Tap, PadZone{0, 0, 1})},
      {"x = 1.0 is column 7", {{1.0f, 0.3f, 0}}, {}, pad(GestureKind::Tap, PadZone{7, 2, 1})},
      {"held still 0.62 s", {{0.2f, 0.7f, 0}, {0.2f, 0.7f, 619}, {0.2f, 0.7f, 620}}, pad(GestureKind::LongPress, PadZone{1, 5, 1}), {}},
      {"0.06 at lift after 0.3 s", {{0.3f, 0.3f, 0}, {0.3f, 0.36f, 300}}, {}, pad(GestureKind::Swipe, {}, GestureDir::Down)},
      {"0.05 at lift is a tap", {{0.3f, 0.3f, 0}, {0.25f, 0.3f, 300}}, {}, pad(GestureKind::Tap, PadZone{2, 2, 1})},
  };
  for (const Case& c : cases) {
    Pad p;
    std::optional<GestureSpec> during;
    int last_ms = 0;
    for (const Step& s : c.steps) {
      if (auto g = p.at(s.x, s.y, std::chrono::milliseconds(s.ms))) {
        EXPECT_FALSE(during) << c.name << ": one gesture per touch";
        during = g;
      }
      last_ms = s.ms;
    }
    EXPECT_EQ(during, c.during) << c.name;
    // A gesture already sent during the touch leaves nothing for the lift, so those rows expect no
    // second result.
    EXPECT_EQ(p.lift(std::chrono::milliseconds(last_ms + 10)), c.at_lift) << c.name;
    EXPECT_FALSE(p.t.touching);
  }
}

TEST(TrackpadGestures, ClicksDuringATouchAndWithoutOne) {
  Pad p;
  p.at(0.9f, 0.1f, 0ms);
  // The click itself returns nothing here; the next sample turns it into a tap. Its zone follows
  // from 0.9 * 8 = 7.2 and 0.1 * 8 = 0.8, so column 7 and row 0.
  trackpad_click(p.t, true);
  EXPECT_EQ(p.at(0.9f, 0.1f, 20ms), pad(GestureKind::Tap, PadZone{7, 0, 1}));
  EXPECT_EQ(p.at(0.95f, 0.1f, 40ms), std::nullopt);
  trackpad_click(p.t, false);
  EXPECT_EQ(p.lift(60ms), std::nullopt) << "nothing more at lift";

  // A click with no finger: one tap without a zone per press.
  trackpad_click(p.t, true);
  EXPECT_EQ(p.lift(80ms), pad(GestureKind::Tap));
  EXPECT_EQ(p.lift(90ms), std::nullopt);
  trackpad_click(p.t, false);
  trackpad_click(p.t, true);
  EXPECT_EQ(p.lift(100ms), pad(GestureKind::Tap));
}

// Without the touch flag, distance from the centre stands in for contact. The tap keeps the zone
// of 0.2, which is 1, and not that of the ending sample at 0.515, which would be 4.
TEST(TrackpadGestures, PadWithoutTouchFlagUsesTheCentreAndTheLiftPoint) {
  Pad p;
  EXPECT_EQ(p.at(0.51f, 0.5f, 0ms, false), std::nullopt);
  EXPECT_FALSE(p.t.touching) << "within 0.02 of the centre";
  p.at(0.2f, 0.2f, 10ms, false);
  EXPECT_TRUE(p.t.touching);
  // Back near the centre ends the touch; the lift sample itself is not tracked.
  EXPECT_EQ(p.at(0.515f, 0.5f, 100ms, false), pad(GestureKind::Tap, PadZone{1, 1, 1}));
  EXPECT_FALSE(p.t.touching);
  // This is 0.03 from the centre, enough to start a touch by itself, but only 0.015 from the last
  // lift point. A new touch has to be clear of both places.
  p.at(0.53f, 0.5f, 200ms, false);
  EXPECT_FALSE(p.t.touching) << "off the centre but within 0.02 of the lift point";
  p.at(0.6f, 0.6f, 300ms, false);
  EXPECT_TRUE(p.t.touching);
}

namespace {

// Each helper fills one field, as the mapper sends them. An id of -1 lifts the finger, and the
// empty fields carry no news.
DeviceEvent::TouchPoint finger(std::uint8_t slot, std::int32_t id) { return {slot, {}, {}, id}; }
DeviceEvent::TouchPoint fx(std::uint8_t slot, float x) { return {slot, x, {}, {}}; }
DeviceEvent::TouchPoint fy(std::uint8_t slot, float y) { return {slot, {}, y, {}}; }

// Fingers go down at the start points, move to the end points, and lift.
std::optional<GestureSpec> touch_gesture(const std::vector<std::pair<Point2, Point2>>& fingers,
                                         std::chrono::nanoseconds held) {
  TouchscreenTracker t;
  for (std::uint8_t i = 0; i < fingers.size(); ++i) {
    // The id goes first, since a coordinate for a slot without contact is ignored.
    touch_point(t, finger(i, i + 10), kT0);
    touch_point(t, fx(i, fingers[i].first.first), kT0);
    touch_point(t, fy(i, fingers[i].first.second), kT0);
  }
  for (std::uint8_t i = 0; i < fingers.size(); ++i) {
    touch_point(t, fx(i, fingers[i].second.first), kT0 + held);
    touch_point(t, fy(i, fingers[i].second.second), kT0 + held);
  }
  // Fingers lift only after all of them have moved, so the gesture is judged on the complete set
  // of end points.
  for (std::uint8_t i = 0; i < fingers.size(); ++i) touch_point(t, finger(i, -1), kT0 + held);
  EXPECT_EQ(t.fingers_down, 0u);
  return classify_touch_gesture(t, kT0 + held);
}

GestureSpec screen(GestureKind k, std::uint8_t fingers, std::optional<GestureDir> dir = {}) {
  return GestureSpec{k, fingers, dir, std::nullopt, std::nullopt};
}

}  // namespace

// A pinch depends on how far the gap between two fingers changes: 0.2 to 0.4 counts, while 0.2 to
// 0.16 does not and ends as a tap. Up means a falling y, as in 0.8 to 0.5. Exactly 0.62 s is still
// a tap here, whereas the trackpad reports a long press at that very time.
TEST(TouchscreenGestures, PinchSwipeTapAndLongPress) {
  struct Case {
    const char* name;
    std::vector<std::pair<Point2, Point2>> fingers;
    std::chrono::nanoseconds held;
    GestureSpec want;
  } cases[] = {
      {"0.2 to 0.4: pinch out", {{{0.4f, 0.5f}, {0.3f, 0.5f}}, {{0.6f, 0.5f}, {0.7f, 0.5f}}}, 200ms,
       screen(GestureKind::PinchOut, 2)},
      {"0.4 to 0.2: pinch in", {{{0.3f, 0.5f}, {0.4f, 0.5f}}, {{0.7f, 0.5f}, {0.6f, 0.5f}}}, 200ms,
       screen(GestureKind::PinchIn, 2)},
      {"0.2 to 0.16 is no pinch", {{{0.4f, 0.5f}, {0.42f, 0.5f}}, {{0.6f, 0.5f}, {0.58f, 0.5f}}}, 200ms,
       screen(GestureKind::Tap, 2)},
      {"three fingers up", {{{0.2f, 0.8f}, {0.2f, 0.5f}}, {{0.4f, 0.8f}, {0.4f, 0.5f}}, {{0.6f, 0.8f}, {0.6f, 0.5f}}},
       100ms, screen(GestureKind::Swipe, 3, GestureDir::Up)},
      {"five fingers count as four",
       {{{0.1f, 0.5f}, {0.1f, 0.5f}}, {{0.3f, 0.5f}, {0.3f, 0.5f}}, {{0.5f, 0.5f}, {0.5f, 0.5f}},
        {{0.7f, 0.5f}, {0.7f, 0.5f}}, {{0.9f, 0.5f}, {0.9f, 0.5f}}},
       100ms, screen(GestureKind::Tap, 4)},
      {"exactly 0.62 s still is a tap", {{{0.3f, 0.8f}, {0.3f, 0.8f}}}, 620ms, screen(GestureKind::Tap, 1)},
      {"0.7 s still is a long press", {{{0.9f, 0.1f}, {0.9f, 0.1f}}}, 700ms, screen(GestureKind::LongPress, 1)},
  };
  for (const Case& c : cases) EXPECT_EQ(touch_gesture(c.fingers, c.held), c.want) << c.name;
}

TEST(TouchscreenGestures, ContactJudgesAndResetsSoNothingFollowsAtPassEnd) {
  TouchscreenTracker t;
  touch_contact(t, true, kT0);
  // No finger id has been sent; the contact alone lets slot 0 take coordinates.
  touch_point(t, fx(0, 0.2f), kT0);
  touch_point(t, fy(0, 0.5f), kT0);
  touch_point(t, fx(0, 0.6f), kT0 + 100ms);
  EXPECT_EQ(touch_contact(t, false, kT0 + 150ms), screen(GestureKind::Swipe, 1, GestureDir::Right));
  EXPECT_FALSE(t.gesture_start);
  // Contact going up has cleared the gesture, so the same swipe is not reported a second time.
  EXPECT_EQ(classify_touch_gesture(t, kT0 + 200ms), std::nullopt);
  EXPECT_EQ(touch_contact(t, false, kT0 + 250ms), std::nullopt) << "up without contact is ignored";
}

TEST(TouchscreenGestures, CoordinateWithoutContactOrSlotIsIgnored) {
  TouchscreenTracker t;
  touch_point(t, fx(3, 0.5f), kT0);
  EXPECT_TRUE(t.starts.empty());
  EXPECT_FALSE(t.gesture_start);
  // A clock reading before the start counts as short.
  touch_point(t, finger(0, 1), kT0);
  // This finger never sends a y, and the tap is reported all the same.
  touch_point(t, fx(0, 0.5f), kT0);
  touch_point(t, finger(0, -1), kT0);
  EXPECT_EQ(classify_touch_gesture(t, kT0 - 5s), screen(GestureKind::Tap, 1));
}
