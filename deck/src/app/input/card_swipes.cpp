// Swipeable cards: a drag that starts on a registered card and turns
// horizontal flings the card. A finger's touches and the pointer SDL makes
// of them drive the same drag: the first start begins it, either source
// moves it, the first end finishes it.
#include <algorithm>

#include "app/input/steps.hpp"
#include "notifications/notification_rules.hpp"

namespace vtl {

void card_swipes(InputHookState& s, Hand& hand, const std::vector<RawEvent>& events, TimePoint now) {
  for (const RawEvent& e : events) {
    const bool start = is_primary_press(e) || (e.kind == RawKind::Touch && e.phase == TouchPhase::Start);
    const bool move = e.kind == RawKind::PointerMoved || (e.kind == RawKind::Touch && e.phase == TouchPhase::Move);
    const bool end = is_primary_release(e) || is_touch_end(e);
    if (start && !s.card_drag) {
      for (auto it = s.swipe_cards.rbegin(); it != s.swipe_cards.rend(); ++it) {
        if (!it->rect.contains(e.pos)) continue;
        // Taken as the finger lands: the overlay may be gone by the frame
        // in which the toolkit sees the press.
        if (it->covers) {
          hand_take(hand, HandOwner::Button, static_cast<ImGuiID>(it->id));
          break;
        }
        s.card_drag = CardDrag{now, it->id, e.pos, it->rect.width(), {}, false};
        break;
      }
    } else if (move && s.card_drag) {
      CardDrag& d = *s.card_drag;
      const ImVec2 m(e.pos.x - d.start.x, e.pos.y - d.start.y);
      if (!d.horizontal) {
        const SwipeStep step = classify_card_drag(m.x, m.y);
        if (step == SwipeStep::Lock) {
          d.horizontal = true;
          hand_take(hand, HandOwner::CardSwipe, static_cast<ImGuiID>(d.id));
        } else if (step == SwipeStep::Release) {
          s.card_drag.reset();
          continue;
        }
      }
      d.movement = m;
    } else if (end && s.card_drag) {
      finish_card_swipe(s, e.pos.x, now);
    } else if (e.kind == RawKind::PointerGone) {
      s.card_drag.reset();
    }
  }
}

void finish_card_swipe(InputHookState& s, float x, TimePoint now) {
  if (s.card_drag) {
    const CardDrag d = *s.card_drag;
    s.card_drag.reset();
    if (d.horizontal) {
      const float dx = x - d.start.x;
      const float w = std::max(d.width, 1.0f);
      // A clock that went back counts as a quick flick.
      const std::optional<double> secs = elapsed_sec(d.started_at, now);
      const int dir = card_fling_direction(dx, secs ? *secs : 0.0, w);
      std::erase_if(s.card_swipes, [&](const CardSwipe& c) { return c.id == d.id; });
      s.card_swipes.push_back(CardSwipe{now, d.id, dir, dx, w});
    }
  }
}

}  // namespace vtl
