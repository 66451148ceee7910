#include "audio/audio.hpp"

#include "app/deck_app.hpp"

namespace vtl {

void apply_audio_msg(DeckApp& app, JobMsg::AudioState& m, Instant now) {
  SoundState& sh = app.sound;
  sh.sound_in_flight = false;
  if (!is_current_origin(app, m.origin)) return;
  if (!m.result) {
    sh.sound_error = m.result.error();
    // Exists in Russian only, like the other messages of the sound stream.
    return show_toast_text(app, "звук: " + m.result.error(), ToastKind::Error, now);
  }
  if (app.link.computer_status) app.link.computer_status->audio = m.result.value();
  if (m.result->running) sh.sound_error.clear();
}

void apply_audio_msg(DeckApp& app, JobMsg::AudioSources& m, Instant now) {
  if (!is_current_origin(app, m.origin)) return;
  SoundState& sh = app.sound;
  if (m.result)
    sh.audio_sources = std::move(m.result).value();
  else
    sh.sound_error = m.result.error();
  sh.audio_sources_at = now;
}

}  // namespace vtl
