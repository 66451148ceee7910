// The presses' facts from the raw events, in the hand's record, event by
// event: each pointer and each finger goes down, moves and comes up in its
// own press (a finger and the pointer the window makes of it share one), and
// every pointer and touch event is marked with the press it belongs to.
#include "app/input/steps.hpp"

namespace vtl {

namespace {

PointerKey pointer_of(const RawEvent& e) {
  return e.kind == RawKind::Touch ? PointerKey::finger(e.touch_id) : PointerKey{};
}

}  // namespace

void track_hand(Presses& hands, std::vector<RawEvent>& events, std::size_t from, TimePoint now) {
  for (std::size_t i = from; i < events.size(); ++i) {
    RawEvent& e = events[i];
    const PointerKey p = pointer_of(e);
    const bool touch = e.kind == RawKind::Touch;
    if (is_primary_press(e) || (touch && e.phase == TouchPhase::Start)) {
      e.press = hands.goes_down(p, e.pos, now);
    } else if (e.kind == RawKind::PointerMoved || (touch && e.phase == TouchPhase::Move)) {
      e.press = hands.moves(p, e.pos);
    } else if (is_primary_release(e) || is_touch_end(e)) {
      // The pointer comes up with the first finger, and may leave the window
      // before the finger's own lift arrives.
      e.press = hands.lifts(p, e.pos);
    } else if (e.kind == RawKind::PointerGone) {
      e.press = hands.gone(p);
    }
  }
}

bool taken_from_page(const Hand& h, unsigned page_scroll_id) {
  if (h.in_popup) return true;
  switch (h.owner) {
    case HandOwner::Control:
    case HandOwner::ScrollBar: return h.control != page_scroll_id;
    case HandOwner::CardSwipe:
    case HandOwner::Gesture:
    case HandOwner::LongPress:
    case HandOwner::Keyboard: return true;
    default: return false;
  }
}

}  // namespace vtl
