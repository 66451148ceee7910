/*
 * Copies the live interface state into the config and hands it to the save service, at once or
 * after slider changes pause, with save_due_at holding the time of the last change.
 */
#include "app/config_save.hpp"

#include <chrono>

#include "app/deck_app.hpp"

namespace vtl {

namespace {
constexpr auto kSaveDelay = std::chrono::milliseconds(400);
}

bool sync_and_save_config(DeckApp& app, Instant now) {
  DeckConfig& c = app.config;
  c.deck_view = app.deck_view;
  c.lang = lang_to_setting(app.lang);
  c.dark = app.dark;
  c.stream = stream_cfg_from(app.stream_form);
  if (!app.services.save_config) return false;
  const Status saved = app.services.save_config(c);
  // Exists in Russian only, like the other errors of the settings file.
  if (!saved) show_toast_text(app, "не удалось сохранить: " + saved.error(), ToastKind::Error, now);
  return saved.ok();
}

void mark_save_due(DeckApp& app, Instant now) { app.save_due_at = now; }

bool run_due_save(DeckApp& app, Instant now) {
  // A change marked at 1.0 s and again at 1.3 s is saved from 1.7 s on.
  if (!app.save_due_at || now < *app.save_due_at || now - *app.save_due_at < kSaveDelay) return false;
  // Cleared before the save, so a failed write is not tried again on the next frame.
  app.save_due_at.reset();
  sync_and_save_config(app, now);
  return true;
}

bool flush_pending_save(DeckApp& app, Instant now) {
  if (!app.save_due_at) return false;
  app.save_due_at.reset();
  sync_and_save_config(app, now);
  return true;
}

}  // namespace vtl
