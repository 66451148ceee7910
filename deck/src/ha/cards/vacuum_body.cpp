// A vacuum's row: start, stop, back to the dock, and its state.
#include "ha/cards/bodies.hpp"
#include "ha/cards/card_parts.hpp"

namespace vtl::ha_card {

namespace {

constexpr const char* kStart = "\xee\x80\xb7";  // U+E037
constexpr const char* kDock = "\xee\xa6\xb2";   // U+E9B2

}  // namespace

void vacuum_body(const HaCardContext& c) {
  if (icon(c, "start", kStart, c.entity.state == "cleaning", "старт", "start")) queue(c, HaControl::VacuumStart);
  same_line();
  if (icon(c, "stop", kStop, false, "стоп", "stop")) queue(c, HaControl::VacuumStop);
  same_line();
  if (icon(c, "dock", kDock, false, "на базу", "dock")) queue(c, HaControl::VacuumDock);
  state_text(c);
}

}  // namespace vtl::ha_card
