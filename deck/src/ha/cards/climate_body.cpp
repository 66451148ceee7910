// A climate's row: a step down, the target, a step up, the current
// temperature and the power button.
#include "ha/cards/bodies.hpp"
#include "ha/cards/card_parts.hpp"
#include "ha/cards/card_values.hpp"

namespace vtl::ha_card {

void climate_body(const HaCardContext& c) {
  const float target = ha_climate_target(c.entity);
  if (compact_button(Role("colder"), c.p, "\xe2\x88\x92")) queue(c, HaControl::ClimateDown, {.value = ha_climate_step(target, -1)});
  row_label(ha_degrees_text(target), 23, c.p.strong);
  same_line();
  if (compact_button(Role("warmer"), c.p, "+")) queue(c, HaControl::ClimateUp, {.value = ha_climate_step(target, +1)});
  if (const auto now = ha_climate_current(c.entity))
    row_label(std::string(tr(c.lang, "сейчас", "now")) + " " + ha_degrees_text(*now), 11, c.p.faint);
  same_line();
  if (icon(c, "power", kPower, c.active, "вкл/выкл", "on/off")) queue(c, HaControl::ClimatePower);
}

}  // namespace vtl::ha_card
