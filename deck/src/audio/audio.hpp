#pragma once
// The computer's sound on the deck.
#include "app/clock.hpp"
#include "app/job_msg.hpp"

namespace vtl {

struct DeckApp;

void apply_audio_msg(DeckApp& app, JobMsg::AudioState& m, Instant now);
void apply_audio_msg(DeckApp& app, JobMsg::AudioSources& m, Instant now);

}  // namespace vtl
