#include "timers/timers.hpp"

#include <algorithm>

#include "app/deck_app.hpp"
#include "app/update.hpp"

namespace vtl {

bool advance_timers(TimersState& t, const TimerCfg& cfg, double dt) {
  bool ended = false;
  CountdownState& c = t.countdown;
  if (c.running) {
    c.remaining -= dt;
    if (c.remaining <= 0) {
      c.remaining = 0;
      c.running = false;
      c.finished = true;
      ended = true;
    }
  }
  if (t.stopwatch_running) t.stopwatch += dt;
  PomodoroState& p = t.pomodoro;
  if (p.running) {
    p.remaining -= dt;
    if (p.remaining <= 0) {
      p.remaining = 0;
      ended = true;
      if (!cfg.auto_start) {
        p.running = false;
        p.waiting = true;
      } else {
        std::uint32_t secs = 0;
        switch (p.phase) {
          case PomodoroPhase::Work:
            if (p.rounds_done < UINT32_MAX) ++p.rounds_done;
            p.phase = p.rounds_done >= cfg.rounds ? PomodoroPhase::LongBreak : PomodoroPhase::ShortBreak;
            break;
          case PomodoroPhase::ShortBreak: p.phase = PomodoroPhase::Work; break;
          case PomodoroPhase::LongBreak:
            p.phase = PomodoroPhase::Work;
            p.rounds_done = 0;
            break;
        }
        secs = p.phase == PomodoroPhase::Work        ? cfg.work_secs
               : p.phase == PomodoroPhase::ShortBreak ? cfg.short_secs
                                                      : cfg.long_secs;
        p.total = p.remaining = static_cast<double>(std::max<std::uint32_t>(secs, 1));
        p.running = true;
        p.waiting = false;
      }
    }
  }
  return ended;
}

void run_timers(DeckApp& app, Instant now) {
  // A frame after a long sleep never jumps more than an hour.
  const double dt = timer_step(app.last_frame_at, now);
  app.last_frame_at = now;
  if (advance_timers(app.timers, app.config.timers, dt)) {
    // One toast even when two timers end together; the cue only with sound.
    if (app.config.timers.sound) app.services.play_cue(app.config, SoundCue::Notify);
    set_toast_silently(app, tr(app.lang, "время вышло", "time is up"), ToastKind::Info, now);
  }
}

}  // namespace vtl
