/*
 * Moves a countdown, a stopwatch and a pomodoro forward in time and carries out the state changes
 * behind their buttons. timer_step turns two instants into a bounded number of seconds, and
 * step_timers spends that on whichever timers run and reports whether an alarm is due. Nothing is
 * kept here between calls: the running, finished and waiting flags in the structs passed in decide
 * what the next call may do. The format functions turn seconds into clock text.
 */
#include "timers/timers.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include "config/deck_config.hpp"

namespace vtl {

// The floor matters most with auto_start: a phase of zero length would run out, ring and move on
// at every step.
double timer_length(std::uint32_t secs) { return static_cast<double>(std::max<std::uint32_t>(secs, 1)); }

TimersState fresh_timers(const TimerCfg& cfg, Instant now) {
  TimersState t;
  t.countdown.total = t.countdown.remaining = timer_length(cfg.countdown_secs);
  t.pomodoro.total = t.pomodoro.remaining = timer_length(cfg.work_secs);
  t.timer_tick = now;
  return t;
}

double timer_step(Instant last, Instant now) {
  // A negative step would add time to the remaining counts, so a clock that went back yields no
  // step.
  if (now < last) return 0;
  // A frame after a long sleep never jumps more than an hour.
  return std::min(std::chrono::duration<double>(now - last).count(), 3600.0);
}

bool step_timers(TimersState& t, const TimerCfg& cfg, double dt) {
  bool alarm = false;
  CountdownState& c = t.countdown;
  if (c.running) {
    c.remaining -= dt;
    // With 0.4 s left and a step of 1.0 the result is -0.6, stored as 0. Clearing running makes
    // the alarm fire for one step only.
    if (c.remaining <= 0) {
      c.remaining = 0;
      c.running = false;
      c.finished = true;
      alarm = true;
    }
  }
  if (t.stopwatch.running) t.stopwatch.elapsed += dt;
  PomodoroState& p = t.pomodoro;
  if (p.running) {
    p.remaining -= dt;
    if (p.remaining <= 0) {
      p.remaining = 0;
      alarm = true;
      // The next phase starts at its full length and the overshoot is dropped, so even a 3600 s
      // step passes at most one phase.
      if (cfg.auto_start) {
        next_pomodoro_phase(p, cfg);
        p.running = true;
        p.waiting = false;
      } else {
        // The finished phase stays in place at zero; pomodoro_next or pomodoro_skip does the
        // actual change.
        p.running = false;
        p.waiting = true;
      }
    }
  }
  return alarm;
}

void next_pomodoro_phase(PomodoroState& p, const TimerCfg& cfg) {
  std::uint32_t secs = 0;
  switch (p.phase) {
    case PomodoroPhase::Work:
      if (p.rounds_done < std::numeric_limits<std::uint32_t>::max()) ++p.rounds_done;
      // With rounds at 4, the fourth finished work phase makes 4 > 4 false and gives the long
      // break. Rounds of 0 or 1 give a long break after every work phase.
      if (cfg.rounds > p.rounds_done) {
        p.phase = PomodoroPhase::ShortBreak;
        secs = cfg.short_secs;
      } else {
        p.phase = PomodoroPhase::LongBreak;
        secs = cfg.long_secs;
      }
      break;
    case PomodoroPhase::ShortBreak:
      p.phase = PomodoroPhase::Work;
      secs = cfg.work_secs;
      break;
    case PomodoroPhase::LongBreak:
      p.phase = PomodoroPhase::Work;
      // Cleared after the long break rather than before it, so the counter still shows the full
      // set during the break.
      p.rounds_done = 0;
      secs = cfg.work_secs;
      break;
  }
  p.total = p.remaining = timer_length(secs);
}

namespace {

// Whole units of a non-negative time; huge values saturate.
std::uint64_t whole(double v) {
  // Written as a negation so that NaN also gives 0.
  if (!(v > 0)) return 0;
  // The limit lies just below 2^64; casting a double beyond the integer's range is undefined.
  if (v >= 1.8e19) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(v);
}

std::string clock_text(std::uint64_t h, std::uint64_t m, std::uint64_t s) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%llu:%02llu:%02llu", static_cast<unsigned long long>(h),
                static_cast<unsigned long long>(m), static_cast<unsigned long long>(s));
  return buf;
}

}  // namespace

std::string format_timer_clock(double seconds) {
  const double s = std::max(seconds, 0.0);
  const std::uint64_t h = whole(s / 3600);
  const std::uint64_t m = whole(std::fmod(s, 3600) / 60);
  const std::uint64_t sec = whole(std::fmod(s, 60));
  if (h >= 1) return clock_text(h, m, sec);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u:%02u", static_cast<unsigned>(m), static_cast<unsigned>(sec));
  return buf;
}

std::string format_stopwatch_time(double seconds) {
  const double e = std::max(seconds, 0.0);
  const std::uint64_t h = whole(e / 3600);
  const std::uint64_t m = whole(std::fmod(e, 3600) / 60);
  const std::uint64_t s = whole(std::fmod(e, 60));
  if (h > 0) return clock_text(h, m, s);
  // The tenth is cut, not rounded: 75.46 becomes 754.6, the remainder by 10 is 4.6, and the text
  // is "01:15.4".
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u:%02u.%u", static_cast<unsigned>(m), static_cast<unsigned>(s),
                static_cast<unsigned>(whole(std::fmod(e * 10, 10))));
  return buf;
}

bool any_timer_running(const TimersState& t) {
  return t.countdown.running || t.stopwatch.running || t.pomodoro.running;
}

void countdown_start(CountdownState& c) {
  if (c.running || c.finished) return;
  // A countdown paused within its last hundredth would ring at once, so it starts over from the
  // full length.
  if (c.remaining < 0.01) c.remaining = c.total;
  c.finished = false;
  c.running = true;
}

void countdown_pause(CountdownState& c) { c.running = false; }

void countdown_again(CountdownState& c) {
  if (!c.finished) return;
  c.finished = false;
  c.remaining = c.total;
  c.running = true;
}

void countdown_reset(CountdownState& c, std::uint32_t secs) {
  c.running = false;
  c.finished = false;
  c.total = c.remaining = timer_length(secs);
}

void countdown_set_length(CountdownState& c, std::uint32_t secs, bool stop) {
  // No one-second floor here, unlike timer_length; the page's buttons pass at least 60.
  c.total = c.remaining = static_cast<double>(secs);
  c.finished = false;
  if (stop) c.running = false;
}

void countdown_follow_setting(CountdownState& c, std::uint32_t secs) {
  const double length = timer_length(secs);
  if (c.running || c.finished) return;
  if (std::fabs(c.remaining - c.total) > 0.01) return;  // paused part-way
  if (std::fabs(c.total - length) > 0.01) c.total = c.remaining = length;
}

void stopwatch_toggle(StopwatchState& s) { s.running = !s.running; }

void stopwatch_lap(StopwatchState& s) {
  // Laps hold the running total, not the time since the last lap; lap_row_at works out the
  // differences.
  if (s.running) s.laps.push_back(s.elapsed);
}

void stopwatch_reset(StopwatchState& s) {
  s.laps.clear();
  s.elapsed = 0;
  s.running = false;
}

void pomodoro_toggle(PomodoroState& p) {
  // A waiting phase has nothing left, so starting it would only ring again on the next step.
  if (!p.waiting) p.running = !p.running;
}

void pomodoro_next(PomodoroState& p, const TimerCfg& cfg) {
  if (!p.waiting) return;
  next_pomodoro_phase(p, cfg);
  p.waiting = false;
  p.running = true;
}

void pomodoro_skip(PomodoroState& p, const TimerCfg& cfg) {
  // Skipping a work phase still counts it as a done round. The running flag is left alone, so a
  // running pomodoro goes straight on.
  next_pomodoro_phase(p, cfg);
  p.waiting = false;
}

void pomodoro_reset(PomodoroState& p, const TimerCfg& cfg) {
  p.phase = PomodoroPhase::Work;
  p.running = false;
  p.waiting = false;
  p.rounds_done = 0;
  p.total = p.remaining = timer_length(cfg.work_secs);
}

}  // namespace vtl
