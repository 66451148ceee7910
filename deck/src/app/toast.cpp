#include "app/toast.hpp"

#include <chrono>

#include "app/deck_app.hpp"
#include "i18n/tr.hpp"
#include "theme/sound.hpp"

namespace vtl {

namespace {
constexpr auto kSaveDelay = std::chrono::milliseconds(400);
}

void set_toast_silently(DeckApp& app, std::string text, ToastKind kind, Instant now) {
  app.toast = Toast{std::move(text), now, kind};
}

void show_toast_text(DeckApp& app, std::string text, ToastKind kind, Instant now) {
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

void sync_and_save_config(DeckApp& app, Instant now) {
  DeckConfig& c = app.config;
  c.deck_view = app.deck_view;
  c.lang = lang_to_setting(app.lang);
  c.dark = app.dark;
  c.stream = stream_cfg_from(app.stream_form);
  if (!app.services.save_config) return;
  const Status saved = app.services.save_config(c);
  // Exists in Russian only, like the other errors of the settings file.
  if (!saved) show_toast_text(app, "не удалось сохранить: " + saved.error(), ToastKind::Error, now);
}

void mark_save_due(DeckApp& app, Instant now) { app.save_due_at = now; }

bool run_due_save(DeckApp& app, Instant now) {
  if (!app.save_due_at || now < *app.save_due_at || now - *app.save_due_at < kSaveDelay) return false;
  app.save_due_at.reset();
  sync_and_save_config(app, now);
  return true;
}

}  // namespace vtl
