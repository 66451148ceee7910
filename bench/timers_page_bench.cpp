// CPU per frame of the timers page: each panel drawn headless with the
// program's fonts, and the stopwatch with long lap lists (only the rows in
// view are laid out; the target with 10 000 laps is under 0.5 ms).
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <chrono>
#include <memory>

#include "app/deck_app.hpp"
#include "page_stage.hpp"
#include "timers/timers.hpp"
#include "timers/timers_page.hpp"

namespace {

using namespace vtl;

struct Stage : bench::PageStage {
  void frame() { PageStage::frame(timers_page); }
};

Stage& stage() {
  static Stage s;
  return s;
}

void run_frames(benchmark::State& state, TimerMode mode, std::size_t laps) {
  Stage& s = stage();
  s.app->timers = fresh_timers(s.app->config.timers, std::chrono::steady_clock::now());
  s.app->timers.timer_mode = mode;
  s.app->timers.stopwatch.running = mode == TimerMode::Stopwatch;
  for (std::size_t i = 1; i <= laps; ++i) s.app->timers.stopwatch.laps.push_back(static_cast<double>(i) * 1.7);
  s.app->timers.stopwatch.elapsed = static_cast<double>(laps) * 1.7 + 0.4;
  s.frame();
  s.frame();
  for (auto _ : state) s.frame();
}

void BM_TimersCountdownFrame(benchmark::State& state) { run_frames(state, TimerMode::Countdown, 0); }
void BM_TimersPomodoroFrame(benchmark::State& state) { run_frames(state, TimerMode::Pomodoro, 0); }
void BM_TimersStopwatchFrame(benchmark::State& state) {
  run_frames(state, TimerMode::Stopwatch, static_cast<std::size_t>(state.range(0)));
}
BENCHMARK(BM_TimersCountdownFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimersPomodoroFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimersStopwatchFrame)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
