#pragma once
// The three timers. None of this is saved: every start of the program
// begins with fresh timers and the countdown chosen.
#include <cstdint>
#include <vector>

#include "app/clock.hpp"

namespace vtl {

struct CountdownState {
  double total = 0;      // length of the current run, s
  double remaining = 0;  // never below 0
  bool running = false;
  bool finished = false;  // reached zero; "time is up" until restarted or reset
};

struct StopwatchState {
  std::vector<double> laps;  // elapsed time at each lap tap, oldest first
  double elapsed = 0;
  bool running = false;
};

enum class PomodoroPhase : std::uint8_t { Work = 0, ShortBreak = 1, LongBreak = 2 };

struct PomodoroState {
  double total = 0;
  double remaining = 0;
  std::uint32_t rounds_done = 0;  // work phases since the last long break; saturates
  PomodoroPhase phase = PomodoroPhase::Work;
  bool running = false;
  bool waiting = false;  // the phase ended and the next one waits for "next"
};

enum class TimerMode : std::uint8_t { Countdown = 0, Stopwatch = 1, Pomodoro = 2 };

struct TimersState {
  CountdownState countdown;
  StopwatchState stopwatch;
  PomodoroState pomodoro;
  TimerMode timer_mode = TimerMode::Countdown;  // the panel the timers page shows
  Instant timer_tick;                           // the previous timer step
};

}  // namespace vtl
