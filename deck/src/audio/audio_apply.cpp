/*
 * Brings the answers of two background requests, the sound state and the source list, into the
 * app's state, and starts the local player once the computer reports the capture running.
 */
#include "app/deck_app.hpp"
#include "audio/audio.hpp"

namespace vtl {

void apply_audio_msg(DeckApp& app, JobMsg::AudioState& m, Instant now) {
  SoundState& s = app.sound;
  // Cleared before the origin check, so a late answer from another computer still ends the wait.
  s.audio_start_pending = false;
  if (!is_current_origin(app, m.origin)) return;
  if (!m.result) {
    s.audio_error = m.result.error();
    // Shown as it is in every language, like the other texts of the stream.
    return show_toast_text(app, "звук: " + m.result.error(), ToastKind::Error, now);
  }
  if (app.link.computer_status) app.link.computer_status->audio = m.result.value();
  if (m.result->running) {
    s.audio_error.clear();
    start_pc_sound_player(app, now);
  }
}

void apply_audio_msg(DeckApp& app, JobMsg::AudioSources& m, Instant now) {
  if (!is_current_origin(app, m.origin)) return;
  SoundState& s = app.sound;
  if (m.result)
    s.audio_sources = std::move(m.result).value();
  else
    s.audio_error = m.result.error();
  // A failure is stamped too, otherwise audio_sources_due would stay true.
  s.audio_sources_at = now;
}

}  // namespace vtl
