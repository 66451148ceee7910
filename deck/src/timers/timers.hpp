#pragma once
// The countdown, the stopwatch and the pomodoro.
#include "app/clock.hpp"
#include "timers/timers_state.hpp"

namespace vtl {

struct DeckApp;
struct TimerCfg;

// Moves the countdown, the stopwatch and the pomodoro on by `dt` seconds;
// true when the countdown or a pomodoro phase ended in this step.
bool advance_timers(TimersState& timers, const TimerCfg& cfg, double dt);

// The frame's step of the timers: one "time is up" toast (and the cue with
// sound on) when something ended.
void run_timers(DeckApp& app, Instant now);

}  // namespace vtl
