#pragma once
// The addon store on the deck.
#include "app/clock.hpp"
#include "app/job_msg.hpp"

namespace vtl {

struct DeckApp;

void apply_addons_msg(DeckApp& app, JobMsg::AddonStore& m, Instant now);
void apply_addons_msg(DeckApp& app, JobMsg::AddonInstalled& m, Instant now);

}  // namespace vtl
