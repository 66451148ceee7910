// A switch-like entity's row: the wide on/off button and its state.
#include "ha/cards/bodies.hpp"
#include "ha/cards/card_parts.hpp"

namespace vtl::ha_card {

void toggle_body(const HaCardContext& c) {
  if (ha_on_off_button(Role("power"), c.p, c.active, c.lang, c.width)) queue(c, HaControl::Power);
  note_last(c, "pill");
  state_text(c);
}

}  // namespace vtl::ha_card
