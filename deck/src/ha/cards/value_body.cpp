// What a card without controls shows: a sensor-like entity's value large,
// any other entity's state text.
#include "ha/cards/bodies.hpp"
#include "ha/cards/card_parts.hpp"
#include "ha/cards/card_values.hpp"
#include "ha/entity.hpp"

namespace vtl::ha_card {

void value_body(const HaCardContext& c) {
  const std::string t = ha_state_text(c.entity, c.lang);
  label_at(t, ha_value_text_size(t), c.active ? c.p.accent : c.p.strong);
}

void state_body(const HaCardContext& c) { label_at(ha_state_text(c.entity, c.lang), 13.5f, c.p.muted); }

}  // namespace vtl::ha_card
