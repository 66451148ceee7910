#pragma once
// The timer engine: the countdown, the stopwatch and the pomodoro, their
// per-frame step, the alarm, and the operations the timers page's buttons
// perform. Everything runs on the UI thread.
#include <cstdint>
#include <string>

#include "app/clock.hpp"
#include "timers/timers_state.hpp"

namespace vtl {

struct DeckApp;
struct TimerCfg;

// A stored length as seconds; 0 acts as 1 s.
double timer_length(std::uint32_t secs);

// Fresh timers for these settings, stepping from `now`.
TimersState fresh_timers(const TimerCfg& cfg, Instant now);

// Seconds from `last` to `now`: 0 when the clock went back, at most 3600.
double timer_step(Instant last, Instant now);

// Moves the three timers on by `dt` seconds; true when the countdown or a
// pomodoro phase ran out (an alarm is due). Time beyond zero is dropped.
bool step_timers(TimersState& timers, const TimerCfg& cfg, double dt);

// The frame's step: the time since the previous step, then one alarm when
// anything ran out.
void advance_timers(DeckApp& app, Instant now);

// The phase after the current one at full length; `running` and `waiting`
// are the caller's.
void next_pomodoro_phase(PomodoroState& state, const TimerCfg& cfg);

// The "notify" cue when the timers' sound is on, and the "time is up" toast
// without a cue of its own.
void ring_timer_alarm(DeckApp& app, Instant now);

// "04:59" or "1:05:00", truncated, negatives as 0.
std::string format_timer_clock(double seconds);
// "01:15.4" or "1:02:03" once an hour has passed, truncated.
std::string format_stopwatch_time(double seconds);

bool any_timer_running(const TimersState& timers);

// ---- what the buttons do ----

// Start or resume a countdown that is neither running nor finished.
void countdown_start(CountdownState& c);
void countdown_pause(CountdownState& c);
// The finished countdown once more from its full length.
void countdown_again(CountdownState& c);
void countdown_reset(CountdownState& c, std::uint32_t secs);
// A new length (presets and minute steps); presets also stop it.
void countdown_set_length(CountdownState& c, std::uint32_t secs, bool stop);
// An idle countdown at its full length takes the setting's length.
void countdown_follow_setting(CountdownState& c, std::uint32_t secs);

void stopwatch_toggle(StopwatchState& s);
// Only while running.
void stopwatch_lap(StopwatchState& s);
void stopwatch_reset(StopwatchState& s);

// Start or pause unless the pomodoro waits for "next".
void pomodoro_toggle(PomodoroState& p);
void pomodoro_next(PomodoroState& p, const TimerCfg& cfg);
// The next phase; a paused or waiting pomodoro stays paused.
void pomodoro_skip(PomodoroState& p, const TimerCfg& cfg);
void pomodoro_reset(PomodoroState& p, const TimerCfg& cfg);

}  // namespace vtl
