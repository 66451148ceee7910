#pragma once
#include <cstdint>

namespace vtl {

struct CountdownState {
  double total = 0;
  double remaining = 0;
  bool running = false;
  bool finished = false;
};
enum class PomodoroPhase : std::uint8_t { Work, ShortBreak, LongBreak };
struct PomodoroState {
  double total = 0;
  double remaining = 0;
  std::uint32_t rounds_done = 0;
  PomodoroPhase phase = PomodoroPhase::Work;
  bool running = false;
  bool waiting = false;
};
struct TimersState {
  CountdownState countdown;
  double stopwatch = 0;
  bool stopwatch_running = false;
  PomodoroState pomodoro;
};

}  // namespace vtl
