#pragma once
// The computer's player: state, commands, cover art and volume.
#include <string>
#include <string_view>

#include "app/clock.hpp"
#include "app/job_msg.hpp"

namespace vtl {

struct DeckApp;
struct HostConfig;

void apply_media_msg(DeckApp& app, JobMsg::Media& m, Instant now);
void apply_media_msg(DeckApp& app, JobMsg::MediaArt& m, Instant now);
void apply_media_msg(DeckApp& app, JobMsg::PcVolume& m, Instant now);

// Each frame: the state polled while something shows it, and the cover
// kept where it is shown.
void poll_media(DeckApp& app, const HostConfig* host, Instant now);
// One state request at a time, at least 0.9 s apart.
void poll_media_state(DeckApp& app, Instant now);
// Keeps the cover texture in step with the state's art id.
void update_media_art(DeckApp& app);
// The next frame polls at once.
void poll_media_soon(DeckApp& app, Instant now);

// The local edit of `action`, then the command to the computer with the
// current player (nothing is sent without a computer).
void run_media_command(DeckApp& app, std::string_view action, double value, Instant now);
// Output and player choices, and the computer's system volume.
void choose_media_sink(DeckApp& app, const std::string& sink);
void choose_media_player(DeckApp& app, const std::string& player, Instant now);
void set_pc_volume(DeckApp& app, double value);

}  // namespace vtl
