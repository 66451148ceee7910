#pragma once
// The computer's sound on the deck: start and stop with the confirmation
// question, the local player and the stream reader.
#include <atomic>
#include <cstdint>
#include <memory>

#include "app/clock.hpp"
#include "app/job_msg.hpp"
#include "app/jobs.hpp"
#include "theme/palette.hpp"

namespace vtl {

struct DeckApp;
struct DaemonClient;
struct LocalSpectrum;

void apply_audio_msg(DeckApp& app, JobMsg::AudioState& m, Instant now);
void apply_audio_msg(DeckApp& app, JobMsg::AudioSources& m, Instant now);

// A local player is held, or the held status reports the capture running.
bool pc_sound_streaming(const DeckApp& app);

// The start button: a toast without a computer, nothing while a start is
// pending, the start at once with no confirmations, else the question.
void ask_pc_sound_start(DeckApp& app, Instant now);
void refresh_audio_sources(DeckApp& app, Instant now);
void start_pc_sound_stream(DeckApp& app);
void start_pc_sound_player(DeckApp& app, Instant now);
void stop_pc_sound(DeckApp& app);
// Takes the player and ends it (kill, wait), and tells its reader to stop.
void end_pc_sound_player(DeckApp& app);

// Each frame after the pending save: join a stream the computer runs, or
// notice a player that has exited.
void check_pc_sound(DeckApp& app, Instant now);
// Each frame after the panels while answers are still needed.
void draw_move_sound_dialog(DeckApp& app, Instant now);
// The question's frame and its warning lines: `card` fill, a 1.5 px `warn`
// outline, 24 px inner margins; the caption and the count line in `warn`,
// the count at 12 px; 8 px before the answers.
struct MoveSoundLook {
  Colour fill;
  Colour outline;
  float outline_width = 1.5f;
  float margin = 24.0f;
  Colour caption;
  Colour count;
  float count_px = 12.0f;
  float space_before_answers = 8.0f;
};
MoveSoundLook move_sound_look(const Palette& p);
// The answers of the question.
void answer_move_sound(DeckApp& app, bool yes, Instant now);

// Body of the reader: the stream from `client` into the player's input `fd`
// (closed at the end), the spectrum of each read on the way. Ends silently
// when the stream ends, the player goes or `stop` turns true; a refused
// stream or a failed read is sent as "звук: {}".
void pc_sound_reader(const Sender<JobMsg>& tx, const DaemonClient& client, std::shared_ptr<LocalSpectrum> spectrum,
                     int fd, std::uint32_t rate, std::shared_ptr<std::atomic<bool>> stop);

}  // namespace vtl
