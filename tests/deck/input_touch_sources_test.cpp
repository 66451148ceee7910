// The touchscreen's two ways to the binds kept to one, frame by frame on a
// manual clock: the window's touches and the input threads' gesture of the
// same fingers, in either order and some frames apart.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "input/touch_sources.hpp"
#include "support/manual_clock.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;

GestureSpec screen_swipe() { return GestureSpec{GestureKind::Swipe, 3, GestureDir::Left, {}, {}}; }

// What reaches one frame, at a frame number (16 ms each): window events and
// whether the input threads' gesture arrives.
struct Happening {
  int frame;
  std::vector<RawEvent> window;
  bool device_gesture = false;
};

RawEvent touch(TouchPhase phase, std::uint64_t id = 1) { return RawEvent::touch(id, phase, ImVec2(400, 300)); }
Happening window(int frame, TouchPhase phase) { return {frame, {touch(phase)}}; }
Happening device(int frame) { return {frame, {}, true}; }

// The frames of a window finger that lands at `down` and lifts at `up`.
std::vector<Happening> window_finger(int down, int up) { return {window(down, TouchPhase::Start), window(up, TouchPhase::End)}; }

// Each frame as the app runs it: the window's events first, then the input
// threads' events, then what is due. The frames in which a device gesture
// acted.
std::vector<int> acted(const std::vector<Happening>& happenings, int frames = 80) {
  test::ManualClock clock;
  TouchSources s;
  std::vector<int> out;
  for (int f = 0; f < frames; ++f) {
    std::vector<RawEvent> events;
    bool arrives = false;
    for (const Happening& h : happenings) {
      if (h.frame != f) continue;
      events.insert(events.end(), h.window.begin(), h.window.end());
      arrives = arrives || h.device_gesture;
    }
    note_window_touches(s, events, clock.now());
    if (arrives) {
      EXPECT_TRUE(hold_device_gesture(s, InputEvent{InputEvent::Gesture{screen_swipe()}}, clock.now()));
    }
    for (const GestureSpec& g : take_device_gestures(s, clock.now())) {
      EXPECT_EQ(g, screen_swipe());
      out.push_back(f);
    }
    clock.advance(16ms);
  }
  return out;
}

std::vector<Happening> with(std::vector<Happening> a, const std::vector<Happening>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(TouchSources, TheWindowsTouchesWinWhicheverComesFirst) {
  const struct {
    const char* what;
    std::vector<Happening> happenings;
  } cases[] = {
      {"in step", with(window_finger(2, 12), {device(12)})},
      {"the device a frame early", with(window_finger(2, 12), {device(11)})},
      {"the device a frame late", with(window_finger(2, 12), {device(13)})},
      {"the device ten frames late", with(window_finger(2, 12), {device(22)})},
      {"a quick tap the device reports before the window's first touch", with(window_finger(5, 6), {device(1)})},
      {"a finger held still in the window", with(window_finger(2, 60), {device(40)})},
      {"a finger the window moves", with({window(2, TouchPhase::Start), window(10, TouchPhase::Move),
                                          window(12, TouchPhase::Cancel)},
                                         {device(13)})},
  };
  for (const auto& c : cases) EXPECT_TRUE(acted(c.happenings).empty()) << c.what;
}

TEST(TouchSources, WithoutWindowTouchesEachDeviceGestureActsOnceAfterTheWait) {
  // 300 ms is 18.75 frames: the first frame at or past it is the 19th.
  EXPECT_EQ(acted({device(3)}), std::vector<int>{22});
  EXPECT_EQ(acted({device(3), device(10)}), (std::vector<int>{22, 29})) << "two movements, two actions";
  EXPECT_EQ(acted(with(window_finger(0, 2), {device(30)})), std::vector<int>{49})
      << "window touches long before are another movement";
  EXPECT_EQ(acted({window(0, TouchPhase::Start), {1, {RawEvent::focus(false)}}, device(30)}), std::vector<int>{49})
      << "a window that lost the focus no longer holds its finger";
}

TEST(TouchSources, OnlyTouchscreenGesturesWaitAndAClockGoneBackEndsTheWait) {
  test::ManualClock clock;
  TouchSources s;
  GestureSpec pad_tap{GestureKind::Tap, 1, {}, PadSide::Right, PadZone{1, 2, 1}};
  EXPECT_FALSE(hold_device_gesture(s, InputEvent{InputEvent::Gesture{pad_tap}}, clock.now()));
  EXPECT_FALSE(hold_device_gesture(s, InputEvent{InputEvent::Key{"A", "pad", 304, true}}, clock.now()));
  EXPECT_FALSE(device_gestures_due(s));

  ASSERT_TRUE(hold_device_gesture(s, InputEvent{InputEvent::Gesture{screen_swipe()}}, clock.now()));
  EXPECT_EQ(device_gestures_due(s), clock.now() + kTouchSourcesApart);
  EXPECT_TRUE(take_device_gestures(s, clock.now()).empty());
  EXPECT_EQ(take_device_gestures(s, clock.now() - 1s).size(), 1u);
  EXPECT_FALSE(device_gestures_due(s));
}

}  // namespace
}  // namespace vtl
