// During a trigger capture a mouse drag is captured as a one-finger swipe,
// by the touchscreen's rule; taps and long presses are not reported.
#include <algorithm>

#include "app/input/steps.hpp"
#include "input/gestures.hpp"

namespace vtl {

void capture_swipes(std::optional<std::uint32_t>& capture_press, const Presses& hands,
                    const std::vector<RawEvent>& events, const HookEnv& env, const ScreenRect& screen,
                    HookHost& host) {
  // A finger is captured by the touch gestures.
  const bool any_touch =
      std::any_of(events.begin(), events.end(), [](const RawEvent& e) { return e.kind == RawKind::Touch; });
  if (!env.capture_mode || env.pad_live || any_touch) {
    capture_press.reset();
    return;
  }
  for (const RawEvent& e : events) {
    if (is_primary_press(e)) {
      capture_press = e.press;
    } else if (is_primary_release(e) && capture_press) {
      const Hand* press = hands.find(*capture_press);
      capture_press.reset();
      if (!press) continue;
      const ImVec2 a = screen_fraction(press->at, screen), b = screen_fraction(e.pos, screen);
      const TouchVerdict v = judge_touch(TouchMeasure{.dx = b.x - a.x, .dy = b.y - a.y});
      if (v.kind == GestureKind::Swipe && v.dir)
        host.gesture_event(TouchGesture{2, GestureKind::Swipe, static_cast<SwipeDir>(*v.dir), 1});
    } else if (e.kind == RawKind::PointerGone) {
      capture_press.reset();
    }
  }
}

}  // namespace vtl
