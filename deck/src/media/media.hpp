#pragma once
// The computer's player: state, cover art and volume.
#include "app/clock.hpp"
#include "app/job_msg.hpp"

namespace vtl {

struct DeckApp;
struct HostConfig;

void apply_media_msg(DeckApp& app, JobMsg::Media& m, Instant now);
void apply_media_msg(DeckApp& app, JobMsg::MediaArt& m, Instant now);
void apply_media_msg(DeckApp& app, JobMsg::PcVolume& m, Instant now);

// The player's state while something shows it, and its cover art where it
// is shown.
void poll_media(DeckApp& app, const HostConfig* host, Instant now);

}  // namespace vtl
