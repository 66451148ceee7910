#pragma once
// The card bodies, one per HaCardSection; each draws below the header what
// its domains' entities offer and queues the calls of its controls.
#include "ha/cards/card.hpp"

namespace vtl::ha_card {

void light_body(const HaCardContext& c);
void cover_body(const HaCardContext& c);
void climate_body(const HaCardContext& c);
void media_body(const HaCardContext& c);
void lock_body(const HaCardContext& c);
void fan_body(const HaCardContext& c);
void select_body(const HaCardContext& c);
void vacuum_body(const HaCardContext& c);
void valve_body(const HaCardContext& c);
void update_body(const HaCardContext& c);
void toggle_body(const HaCardContext& c);
void run_body(const HaCardContext& c);
void number_body(const HaCardContext& c);
// The large value of a sensor-like entity.
void value_body(const HaCardContext& c);
// The state text alone.
void state_body(const HaCardContext& c);

}  // namespace vtl::ha_card
