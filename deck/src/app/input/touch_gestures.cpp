// What the window's own touches do: the page follows the fingers and turns
// at a one-finger swipe, other gestures go to the binds.
#include <algorithm>

#include "app/input/steps.hpp"

namespace vtl {

namespace {

// A gesture used up by something other than the page: the page stays put.
// A one-finger tap is an ordinary click, which takes nothing from the
// controls under it.
void hold_page(Hand& hand, const TouchGesture& g, PageTurns& pages) {
  pages.motion.page_offset = 0;
  if (!(g.fingers == 1 && g.kind == GestureKind::Tap)) hand_take(hand, HandOwner::Gesture);
  pages.end_drag();
}

}  // namespace

void touch_gestures(InputHookState& s, Hand& hand, const std::vector<RawEvent>& events, const HookEnv& env,
                    const ScreenRect& screen, ControlCentreState& cc, PageTurns& pages) {
  TouchTracker& t = s.touch;
  const TouchFrame frame = track_touches(t, events, screen, env.now, env.capture_mode);
  if (frame.began) pages.end_drag();
  const bool taken = taken_from_page(hand, pages.motion.page_scroll_id);
  const bool any_gesture =
      std::any_of(frame.ended.begin(), frame.ended.end(), [](const EndedTouch& e) { return e.gesture.has_value(); });
  if (!any_gesture) {
    if (env.animations && !cc.open && !env.pad_live && !env.capture_mode && !taken && frame.movement) {
      pages.drag(frame.movement->x, frame.movement->y);
      if (pages.motion.page_drag.active) hand_take(hand, HandOwner::Page);
    }
    return;
  }
  for (const EndedTouch& e : frame.ended) {
    if (!e.gesture) continue;
    const TouchGesture& g = *e.gesture;
    const bool one_finger_swipe = g.fingers == 1 && g.kind == GestureKind::Swipe;
    const bool card = hand.owner == HandOwner::CardSwipe;
    if (env.capture_mode) {
      if (!(g.fingers == 1 && g.kind == GestureKind::Tap)) pages.host.gesture_event(g);
      hold_page(hand, g, pages);
    } else if (cc.open) {
      if (one_finger_swipe && g.dir == SwipeDir::Up) set_control_centre_open(cc, false, env.animations, env.now);
      hold_page(hand, g, pages);
    } else if (!card) {
      if (one_finger_swipe && !taken_from_page(hand, pages.motion.page_scroll_id)) {
        s.last_gesture = std::make_pair(g, env.now);
        hand_take(hand, HandOwner::Page);
        pages.turn(g.dir == SwipeDir::Left, e.velocity);
      } else {
        pages.host.gesture_event(g);
      }
      pages.end_drag();
    } else {
      hold_page(hand, g, pages);
    }
  }
}

void forget_touch_gesture(InputHookState& s) {
  s.touch = TouchTracker{};
  s.capture_press.reset();
}

}  // namespace vtl
