/*
 * Fills the one toast slot, app.toast, and picks the sound that goes with it. show_toast copies
 * its text and passes it to show_toast_text, which plays the cue and ends in set_toast_silently,
 * where the slot is written.
 */
#include "app/toast.hpp"

#include <chrono>

#include "app/deck_app.hpp"
#include "i18n/tr.hpp"
#include "theme/sound.hpp"

namespace vtl {

void set_toast_silently(DeckApp& app, std::string text, ToastKind kind, Instant now) {
  app.toast = Toast{std::move(text), now, kind};
}

void show_toast_text(DeckApp& app, std::string text, ToastKind kind, Instant now) {
  // Without a play_cue service the toast still appears, just with no sound.
  if (app.services.play_cue)
    app.services.play_cue(app.config, kind == ToastKind::Info ? SoundCue::Notify : SoundCue::Error);
  set_toast_silently(app, std::move(text), kind, now);
}

void show_toast(DeckApp& app, std::string_view text, ToastKind kind, Instant now) {
  show_toast_text(app, std::string(text), kind, now);
}

std::string spawn_failure_text(const DeckApp& app) {
  return tr(app.lang, "не удалось запустить фоновую задачу", "could not start a background task");
}

void show_spawn_failure(DeckApp& app, Instant now) { show_toast(app, spawn_failure_text(app), ToastKind::Error, now); }

}  // namespace vtl
