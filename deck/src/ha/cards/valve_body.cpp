// A valve's row: open, stop and close.
#include "ha/cards/bodies.hpp"
#include "ha/cards/card_parts.hpp"

namespace vtl::ha_card {

void valve_body(const HaCardContext& c) {
  if (icon(c, "open", kOpen, false, "открыть", "open")) queue(c, HaControl::ValveOpen);
  same_line();
  if (icon(c, "stop", kStop, false, "стоп", "stop")) queue(c, HaControl::ValveStop);
  same_line();
  if (icon(c, "close", kClose, false, "закрыть", "close")) queue(c, HaControl::ValveClose);
}

}  // namespace vtl::ha_card
