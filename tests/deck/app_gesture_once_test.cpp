// With the input group, one movement of the fingers on a touchscreen that
// reports only its slots reaches the app twice: as the window's own touches
// and through the app's own scan, event reader and coordinator. Through the
// frame driver it acts once, whichever way comes first and a few frames
// apart; with only the device's events it still acts once.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "app/osk.hpp"
#include "app/pages.hpp"
#include "input/touch_sources.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_frames.hpp"
#include "support/fake_touchscreen.hpp"

namespace vtl {
namespace {

using test::DeckFrames;
using test::FakeTouchscreen;

constexpr ImVec2 kWindow{1280, 800};

// Where each finger is in one report; the last step lifts them all.
struct Step {
  std::vector<ImVec2> fingers;
  bool lift = false;
};
using Movement = std::vector<Step>;

// Fingers that land at `from`, move by `by` over `moves` reports and lift.
Movement straight(const std::vector<ImVec2>& from, ImVec2 by, int moves) {
  Movement m{{from}};
  for (int i = 1; i <= moves; ++i) {
    Step s;
    for (const ImVec2& p : from) s.fingers.push_back(ImVec2(p.x + by.x * i / moves, p.y + by.y * i / moves));
    m.push_back(s);
  }
  m.push_back(Step{m.back().fingers, true});
  return m;
}

// A step as SDL hands it to the window: the first finger with the pointer
// SDL makes of it, the others as finger events alone.
std::vector<SDL_Event> window_events(const Movement& m, std::size_t i) {
  const Uint32 type = i == 0 ? SDL_FINGERDOWN : m[i].lift ? SDL_FINGERUP : SDL_FINGERMOTION;
  std::vector<SDL_Event> out = test::finger_events(type, m[i].fingers[0], kWindow);
  for (std::size_t k = 1; k < m[i].fingers.size(); ++k) {
    SDL_Event ev = test::second_finger_event(type, m[i].fingers[k], kWindow);
    ev.tfinger.fingerId = static_cast<SDL_FingerID>(k + 1);
    out.push_back(ev);
  }
  return out;
}

void device_report(FakeTouchscreen& screen, const Step& s) {
  std::vector<FakeTouchscreen::Finger> fingers;
  std::vector<int> lifted;
  for (std::size_t k = 0; k < s.fingers.size(); ++k) {
    const int slot = static_cast<int>(k);
    if (s.lift) lifted.push_back(slot);
    else fingers.push_back({slot, ImVec2(s.fingers[k].x / kWindow.x, s.fingers[k].y / kWindow.y)});
  }
  screen.report(fingers, lifted);
}

// How the device's reports stand to the window's: frames late (negative:
// early).
struct Apart {
  const char* name;
  int device_late;
};
void PrintTo(const Apart& a, std::ostream* os) { *os << a.name; }

struct Deck {
  FakeTouchscreen screen;
  DeckFrames d;
  int device_gestures = 0;  // posted by the coordinator so far
  int runs = 0;             // of the bound action

  Deck() {
    d.f.app.lang = UiLang::English;
    d.f.app.config.global_gestures = true;
    d.f.app.config.binds.push_back(
        Bind{"tap", "two-finger tap", Trigger::Gesture{GestureSpec{GestureKind::Tap, 2, {}, {}, {}}}, Action::Shell{"x"}, true});
    d.f.app.services.run_action = [this](DeckApp&, const Action&, Instant) { ++runs; };
    screen.attach(d.f.app);
  }

  // The movement from the window, the device or both, then frames past
  // the device gestures' wait.
  void drive(const Movement& m, bool window, bool device, int device_late = 0) {
    const int window_from = std::max(0, -device_late), device_from = std::max(0, device_late);
    const int steps = static_cast<int>(m.size());
    for (int f = 0; f < steps + std::max(window_from, device_from); ++f) {
      const int w = f - window_from, dv = f - device_from;
      if (window && w >= 0 && w < steps) d.send(window_events(m, static_cast<std::size_t>(w)));
      if (device && dv >= 0 && dv < steps) {
        const Step& s = m[static_cast<std::size_t>(dv)];
        device_report(screen, s);
        // The frame takes the gesture the lift makes.
        if (s.lift) {
          ASSERT_TRUE(screen.posted(++device_gestures));
        }
      }
      d.frame();
    }
    d.frames(2 + static_cast<int>(kTouchSourcesApart / std::chrono::milliseconds(16)));
  }
};

Movement three_finger_swipe_left() { return straight({{500, 420}, {600, 420}, {700, 420}}, {-300, 0}, 3); }
Movement two_finger_tap() { return straight({{540, 420}, {740, 420}}, {0, 0}, 0); }

class GestureOnce : public testing::TestWithParam<Apart> {};

TEST_P(GestureOnce, AThreeFingerSwipeTurnsOnePage) {
  Deck deck;
  deck.d.show(Page::Clock);
  const auto next = adjacent_page(deck.d.f.app, 1);
  ASSERT_TRUE(next);
  deck.drive(three_finger_swipe_left(), true, true, GetParam().device_late);
  EXPECT_EQ(deck.d.f.app.nav.page, *next);
}

TEST_P(GestureOnce, ATwoFingerTapRunsItsActionOnce) {
  Deck deck;
  deck.d.show(Page::Clock);
  deck.drive(two_finger_tap(), true, true, GetParam().device_late);
  EXPECT_EQ(deck.runs, 1);
  EXPECT_EQ(deck.d.f.app.nav.page, Page::Clock);
}

TEST_P(GestureOnce, TheDevicesCopyOfASwipeOnTheOpenKeyboardTurnsNoPage) {
  Deck deck;
  DeckFrames& d = deck.d;
  d.show(Page::Addons);
  d.tap(control_rect("##addon-import")->GetCenter());
  ASSERT_TRUE(d.frames_until([&] { return d.f.app.keyboard.open && !d.f.app.keyboard.hits.empty(); }));
  d.frames(2);
  std::vector<ImVec2> keys;
  for (const char* k : {"t", "y", "u"}) {
    const auto& hits = d.f.app.keyboard.hits;
    const auto hit = std::find_if(hits.begin(), hits.end(), [&](const KeyHit& h) { return h.out.text == k; });
    ASSERT_NE(hit, hits.end()) << k;
    keys.push_back(hit->rect.GetCenter());
  }
  d.f.app.binds.last_gesture.reset();
  deck.drive(straight(keys, {-150, 0}, 3), true, true, GetParam().device_late);
  EXPECT_EQ(d.f.app.nav.page, Page::Addons);
  EXPECT_FALSE(d.f.app.binds.last_gesture) << "no gesture reached the binds";
  EXPECT_TRUE(d.f.app.keyboard.open);
}

INSTANTIATE_TEST_SUITE_P(Timings, GestureOnce,
                         testing::Values(Apart{"InStep", 0}, Apart{"DeviceAFrameEarly", -1}, Apart{"DeviceAFrameLate", 1},
                                         Apart{"DeviceFourFramesEarly", -4}, Apart{"DeviceFourFramesLate", 4}),
                         [](const testing::TestParamInfo<Apart>& info) { return std::string(info.param.name); });

TEST(GestureOnceDeviceOnly, EachGestureStillActsOnce) {
  Deck deck;
  deck.d.show(Page::Clock);
  const auto next = adjacent_page(deck.d.f.app, 1);
  ASSERT_TRUE(next);
  deck.drive(three_finger_swipe_left(), false, true);
  EXPECT_EQ(deck.d.f.app.nav.page, *next);
  deck.d.show(Page::Clock);
  deck.drive(two_finger_tap(), false, true);
  EXPECT_EQ(deck.runs, 1);
  EXPECT_EQ(deck.d.f.app.nav.page, Page::Clock);
}

}  // namespace
}  // namespace vtl
