// The timers' share of the frame: the step right after frame_tick, and the
// alarm it rings.
#include "app/deck_app.hpp"
#include "app/toast.hpp"
#include "timers/timers.hpp"

namespace vtl {

void advance_timers(DeckApp& app, Instant now) {
  const double dt = timer_step(app.timers.timer_tick, now);
  app.timers.timer_tick = now;
  // One alarm even when the countdown and a pomodoro phase end together.
  if (step_timers(app.timers, app.config.timers, dt)) ring_timer_alarm(app, now);
}

void ring_timer_alarm(DeckApp& app, Instant now) {
  if (app.config.timers.sound && app.services.play_cue) app.services.play_cue(app.config, SoundCue::Notify);
  // Not show_toast: that would bring a second cue, or one with the sound off.
  set_toast_silently(app, tr(app.lang, "время вышло", "time is up"), ToastKind::Info, now);
}

}  // namespace vtl
