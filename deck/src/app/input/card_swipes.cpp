// Swipeable cards: a drag that starts on a registered card and turns
// horizontal flings the card. A finger's touches and the pointer the window
// makes of them are one press: its first start begins the drag, either
// source moves it, its first end finishes it.
#include <algorithm>

#include "app/input/steps.hpp"
#include "notifications/notification_rules.hpp"

namespace vtl {

void card_swipes(InputHookState& s, Presses& hands, const std::vector<RawEvent>& events, TimePoint now) {
  for (const RawEvent& e : events) {
    Hand* press = hands.find(e.press);
    if (!press) continue;
    const bool start = is_primary_press(e) || (e.kind == RawKind::Touch && e.phase == TouchPhase::Start);
    const bool move = e.kind == RawKind::PointerMoved || (e.kind == RawKind::Touch && e.phase == TouchPhase::Move);
    const bool end = is_primary_release(e) || is_touch_end(e);
    const bool dragged = s.card_drag && s.card_drag->press == e.press;
    if (start && !s.card_drag) {
      for (auto it = s.swipe_cards.rbegin(); it != s.swipe_cards.rend(); ++it) {
        if (!it->rect.contains(e.pos)) continue;
        // Taken as the finger lands: the overlay may be gone by the frame
        // in which the toolkit sees the press.
        if (it->covers) {
          hand_take(*press, HandOwner::Button, static_cast<ImGuiID>(it->id));
          break;
        }
        s.card_drag = CardDrag{e.press, it->id, it->rect.width(), {}, false};
        break;
      }
    } else if (move && dragged) {
      CardDrag& d = *s.card_drag;
      const ImVec2 m(e.pos.x - press->at.x, e.pos.y - press->at.y);
      if (!d.horizontal) {
        const SwipeStep step = classify_card_drag(m.x, m.y);
        if (step == SwipeStep::Lock) {
          d.horizontal = true;
          hand_take(*press, HandOwner::CardSwipe, static_cast<ImGuiID>(d.id));
        } else if (step == SwipeStep::Release) {
          s.card_drag.reset();
          continue;
        }
      }
      d.movement = m;
    } else if (end && dragged) {
      finish_card_swipe(s, hands, e.pos.x, now);
    } else if (e.kind == RawKind::PointerGone && dragged) {
      s.card_drag.reset();
    }
  }
  // A press that came up without an end reaching the cards (its lift was
  // lost) drags nothing any more.
  if (s.card_drag) {
    const Hand* press = hands.find(s.card_drag->press);
    if (!press || !press->down) s.card_drag.reset();
  }
}

void finish_card_swipe(InputHookState& s, const Presses& hands, float x, TimePoint now) {
  if (!s.card_drag) return;
  const CardDrag d = *s.card_drag;
  s.card_drag.reset();
  const Hand* press = hands.find(d.press);
  if (!d.horizontal || !press) return;
  const float dx = x - press->at.x;
  const float w = std::max(d.width, 1.0f);
  // A clock that went back counts as a quick flick.
  const std::optional<double> secs = elapsed_sec(press->since, now);
  const int dir = card_fling_direction(dx, secs ? *secs : 0.0, w);
  std::erase_if(s.card_swipes, [&](const CardSwipe& c) { return c.id == d.id; });
  s.card_swipes.push_back(CardSwipe{now, d.id, dir, dx, w});
}

}  // namespace vtl
