#pragma once
// Home Assistant data on the deck.
#include "app/clock.hpp"
#include "app/job_msg.hpp"

namespace vtl {

struct DeckApp;

// Starts the Home Assistant states job unless one runs. Without an own
// server chosen the states come through the active computer.
void refresh_ha_states(DeckApp& app, Instant now);
// Drops the entities and views (a restarted daemon) and makes the next
// refresh due.
void forget_ha_data(DeckApp& app, Instant now);

void apply_ha_msg(DeckApp& app, JobMsg::HaStates& m, Instant now);
void apply_ha_msg(DeckApp& app, JobMsg::HaCategories& m, Instant now);
void apply_ha_msg(DeckApp& app, JobMsg::HaPresets& m, Instant now);

// The states every 4 s while the Home Assistant page is shown.
void poll_ha(DeckApp& app, Instant now);

}  // namespace vtl
