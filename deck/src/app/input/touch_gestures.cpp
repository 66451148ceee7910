// What the window's own touches do: the page follows the fingers and turns
// at a one-finger swipe, other gestures go to the binds.
#include <algorithm>

#include "app/input/steps.hpp"

namespace vtl {

namespace {

// The presses a gesture's fingers made, as the hand's record holds them.
struct GesturePresses {
  Presses& hands;
  const std::vector<std::uint32_t>& numbers;

  bool any(HandOwner owner) const {
    return std::any_of(numbers.begin(), numbers.end(), [&](std::uint32_t n) {
      const Hand* h = hands.find(n);
      return h && h->owner == owner;
    });
  }
  bool taken_from_page(unsigned page_scroll_id) const {
    return std::any_of(numbers.begin(), numbers.end(), [&](std::uint32_t n) {
      const Hand* h = hands.find(n);
      return h && vtl::taken_from_page(*h, page_scroll_id);
    });
  }
  void take(HandOwner owner) const {
    for (std::uint32_t n : numbers)
      if (Hand* h = hands.find(n)) hand_take(*h, owner);
  }
};

// A gesture used up by something other than the page: the page stays put.
// A one-finger tap is an ordinary click, which takes nothing from the
// controls under it.
void hold_page(const GesturePresses& presses, const TouchGesture& g, PageTurns& pages) {
  pages.motion.page_offset = 0;
  if (!(g.fingers == 1 && g.kind == GestureKind::Tap)) presses.take(HandOwner::Gesture);
  pages.end_drag();
}

}  // namespace

void touch_gestures(InputHookState& s, Presses& hands, const std::vector<RawEvent>& events, const HookEnv& env,
                    const ScreenRect& screen, ControlCentreState& cc, PageTurns& pages) {
  TouchTracker& t = s.touch;
  const TouchFrame frame = track_touches(t, events, screen, env.now, env.capture_mode);
  if (frame.began) pages.end_drag();
  const unsigned page_scroll = pages.motion.page_scroll_id;
  const bool any_gesture =
      std::any_of(frame.ended.begin(), frame.ended.end(), [](const EndedTouch& e) { return e.gesture.has_value(); });
  if (!any_gesture) {
    const GesturePresses down{hands, t.presses};
    if (env.animations && !cc.open && !env.pad_live && !env.capture_mode && frame.movement &&
        !down.taken_from_page(page_scroll)) {
      pages.drag(frame.movement->x, frame.movement->y);
      if (pages.motion.page_drag.active) down.take(HandOwner::Page);
    }
    return;
  }
  for (const EndedTouch& e : frame.ended) {
    if (!e.gesture) continue;
    const TouchGesture& g = *e.gesture;
    const GesturePresses presses{hands, e.presses};
    const bool one_finger_swipe = g.fingers == 1 && g.kind == GestureKind::Swipe;
    if (env.capture_mode) {
      if (!(g.fingers == 1 && g.kind == GestureKind::Tap)) pages.host.gesture_event(g);
      hold_page(presses, g, pages);
    } else if (cc.open) {
      if (one_finger_swipe && g.dir == SwipeDir::Up) set_control_centre_open(cc, false, env.animations, env.now);
      hold_page(presses, g, pages);
    } else if (!presses.any(HandOwner::CardSwipe)) {
      if (one_finger_swipe && !presses.taken_from_page(page_scroll)) {
        s.last_gesture = std::make_pair(g, env.now);
        presses.take(HandOwner::Page);
        pages.turn(g.dir == SwipeDir::Left, e.velocity);
      } else {
        pages.host.gesture_event(g);
      }
      pages.end_drag();
    } else {
      hold_page(presses, g, pages);
    }
  }
}

void forget_touch_gesture(InputHookState& s) {
  s.touch = TouchTracker{};
  s.capture_press.reset();
}

}  // namespace vtl
