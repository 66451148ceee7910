#pragma once
// The link's share of the frame: its job results and the status poll.
#include "app/clock.hpp"
#include "app/job_msg.hpp"

namespace vtl {

struct DeckApp;
struct HostConfig;

// The next status poll is due at once.
void bring_status_poll_forward(DeckApp& app, Instant now);

void apply_link_msg(DeckApp& app, JobMsg::Status& m, Instant now);
void apply_link_msg(DeckApp& app, JobMsg::Paired& m, Instant now);
void apply_link_msg(DeckApp& app, JobMsg::Discovered& m, Instant now);

// Asks the active computer for its status once a second, one at a time.
void poll_status(DeckApp& app, const HostConfig& host, Instant now);

// A status job silent for 8 s no longer blocks the next one.
void expire_status_flag(DeckApp& app, Instant now);

}  // namespace vtl
