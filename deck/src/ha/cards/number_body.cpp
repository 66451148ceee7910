// A number's slider row, keyed by its name.
#include "ha/cards/bodies.hpp"
#include "ha/cards/card_parts.hpp"
#include "ha/cards/card_values.hpp"
#include "ha/entity.hpp"

namespace vtl::ha_card {

void number_body(const HaCardContext& c) {
  // A local copy: the slider writes into r.value, and the caption lambda holds r by reference, so
  // r must outlive the slider call below.
  HaNumberRange r = ha_number_range(c.entity);
  const SliderOutcome s = float_slider_row(Role("value"), c.p, ha_entity_name(c.entity), r.value, r.min, r.max, r.step,
                                           [&r](float v) { return ha_number_text(r, v); });
  note_slider(c, "value", s);
  if (s.committed) queue(c, HaControl::NumberValue, {.value = r.value});
}

}  // namespace vtl::ha_card
