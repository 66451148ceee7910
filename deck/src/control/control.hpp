#pragma once
// The computer's applications.
#include "app/clock.hpp"
#include "app/job_msg.hpp"

namespace vtl {

struct DeckApp;

void apply_control_msg(DeckApp& app, JobMsg::Apps& m, Instant now);
void apply_control_msg(DeckApp& app, JobMsg::AppIcon& m, Instant now);

// An application list request silent for 8 s no longer blocks the next one.
void expire_apps_flag(DeckApp& app, Instant now);

}  // namespace vtl
