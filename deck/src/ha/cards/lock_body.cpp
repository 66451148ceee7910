// A lock's row: the pill that locks or unlocks it, and its state.
#include "ha/cards/bodies.hpp"
#include "ha/cards/card_parts.hpp"
#include "pages/page_kit.hpp"

namespace vtl::ha_card {

void lock_body(const HaCardContext& c) {
  if (power_pill(Role("lock"), c.p, c.entity.state == "locked", c.lang, c.width).tapped) queue(c, HaControl::LockPill);
  note_last(c, "pill");
  state_text(c);
}

}  // namespace vtl::ha_card
