// The press's facts from the raw events, in the hand's one record: the
// pointer and the fingers (SDL makes the pointer of the first) are one
// press, from the first to go down until the pointer or the last finger
// comes up.
#include "app/input/steps.hpp"

namespace vtl {

void track_hand(Hand& hand, const std::vector<RawEvent>& events, std::size_t from, TimePoint now) {
  for (std::size_t i = from; i < events.size(); ++i) {
    const RawEvent& e = events[i];
    if (is_primary_press(e)) {
      hand_goes_down(hand, e.pos, now);
    } else if (e.kind == RawKind::Touch && e.phase == TouchPhase::Start) {
      hand_goes_down(hand, e.pos, now);
      ++hand.fingers;
    } else if (e.kind == RawKind::PointerMoved || (e.kind == RawKind::Touch && e.phase == TouchPhase::Move)) {
      hand_moves(hand, e.pos);
    } else if (is_primary_release(e)) {
      // The pointer comes up with the first finger, and may leave the window
      // before the finger's own lift arrives.
      hand_lifts(hand, e.pos);
    } else if (is_touch_end(e)) {
      if (hand.fingers > 0) --hand.fingers;
      if (hand.fingers == 0) hand_lifts(hand, e.pos);
    } else if (e.kind == RawKind::PointerGone) {
      hand_gone(hand);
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
    case HandOwner::LongPress: return true;
    default: return false;
  }
}

}  // namespace vtl
