// What the window's own touches do: the page follows the fingers and turns
// at a one-finger swipe, other gestures go to the binds.
#include <algorithm>

#include "app/input/steps.hpp"

namespace vtl {

namespace {

// A gesture used up by something other than the page: the page stays put.
void hold_page(PressOwner& press, PageTurns& pages) {
  pages.motion.page_offset = 0;
  press.touch_taken = true;
  pages.end_drag();
}

}  // namespace

void touch_gestures(InputHookState& s, const std::vector<RawEvent>& events, const HookEnv& env,
                    const ScreenRect& screen, ControlCentreState& cc, PageTurns& pages) {
  TouchTracker& t = s.touch;
  const TouchFrame frame = track_touches(t, events, screen, env.now, env.capture_mode);
  if (frame.began) {
    s.press.touch_taken = false;
    pages.end_drag();
  }
  if (!t.current.empty()) {
    const std::optional<unsigned> dragged = pages.host.dragged_widget();
    if (dragged && *dragged != pages.motion.page_scroll_id) s.press.touch_taken = true;
  }
  const bool any_gesture =
      std::any_of(frame.ended.begin(), frame.ended.end(), [](const EndedTouch& e) { return e.gesture.has_value(); });
  if (!any_gesture) {
    if (env.animations && !s.press.card_busy() && !cc.open && !env.pad_live && !env.capture_mode &&
        !s.press.touch_taken && frame.movement)
      pages.drag(frame.movement->x, frame.movement->y);
    return;
  }
  for (const EndedTouch& e : frame.ended) {
    if (!e.gesture) continue;
    const TouchGesture& g = *e.gesture;
    const bool one_finger_swipe = g.fingers == 1 && g.kind == GestureKind::Swipe;
    if (env.capture_mode) {
      if (!(g.fingers == 1 && g.kind == GestureKind::Tap)) pages.host.gesture_event(g);
      hold_page(s.press, pages);
    } else if (cc.open) {
      if (one_finger_swipe && g.dir == SwipeDir::Up) set_control_centre_open(cc, false, env.animations, env.now);
      hold_page(s.press, pages);
    } else if (!s.press.card_busy()) {
      if (one_finger_swipe && !s.press.touch_taken) {
        s.last_gesture = std::make_pair(g, env.now);
        pages.turn(g.dir == SwipeDir::Left, e.velocity);
      } else {
        pages.host.gesture_event(g);
      }
      pages.end_drag();
    } else {
      hold_page(s.press, pages);
    }
  }
}

void forget_touch_gesture(InputHookState& s) {
  s.touch = TouchTracker{};
  s.press.touch_taken = false;
  s.capture_press.reset();
}

}  // namespace vtl
