// The visualizer's costs: one painted strip per style (target under 20 µs a
// call), the band choice while the media animation runs (under 5 µs), and
// the process CPU of the real app showing the full-screen stage at 60
// frames per second for 10 s (reported as a counter; run under Xvfb).
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "headless_context.hpp"
#include "viz/viz_painter.hpp"

namespace {

using namespace vtl;
using namespace std::chrono_literals;

// Replaces the cue player with one that does nothing, so building and driving the app plays no
// sounds during a measurement.
std::unique_ptr<DeckApp> quiet_app() {
  DeckConfig cfg = default_deck_config();
  AppServices quiet = default_services();
  quiet.play_cue = [](const DeckConfig&, SoundCue) {};
  return std::make_unique<DeckApp>(make_deck_app(cfg, std::chrono::steady_clock::now(), quiet));
}

// Opens a frame and one undecorated window over the whole display, which gives the painter a draw
// list. Each call needs a matching end_frame, since ImGui requires End and Render before the next
// NewFrame.
void begin_frame() {
  ImGui::NewFrame();
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
  ImGui::Begin("strip", nullptr, ImGuiWindowFlags_NoDecoration);
}

void end_frame() {
  ImGui::End();
  ImGui::Render();
}

void BM_PaintVisualizer(benchmark::State& state) {
  static const char* styles[] = {"bars", "dots", "wave", "circular"};
  bench::HeadlessContext ui;
  auto app = quiet_app();
  app->config.viz.style = styles[state.range(0)];
  app->config.viz.bars = 24;
  app->config.viz.mirror = state.range(1) != 0;
  app->config.viz.peak = true;
  // The bands get this same instant below, so by the app's own clock they are zero seconds old
  // while the strip is painted.
  app->last_frame_at = std::chrono::steady_clock::now();
  app->spectrum.bands = std::vector<float>(24);
  // A ramp from 0.3 for the first band to 0.99 for the last, so the bars differ in height and none
  // is empty.
  for (std::size_t i = 0; i < 24; ++i) (*app->spectrum.bands)[i] = 0.3f + 0.03f * static_cast<float>(i);
  app->spectrum.bands_at = app->last_frame_at;
  const Palette p = palette_for_mode(true);
  const ImRect r(20, 20, 20 + 148, 20 + 22);
  begin_frame();
  int calls = 0;
  for (auto _ : state) {
    paint_visualizer(*app, p.line, p.accent, r);
    if (++calls == 64) {
      // A frame's draw list holds a bounded number of strips.
      state.PauseTiming();
      // Rendering and reopening run with the clock paused, so their cost stays out of the
      // per-strip figure.
      end_frame();
      begin_frame();
      calls = 0;
      state.ResumeTiming();
    }
  }
  // The loop leaves a frame open, holding between 0 and 63 strips, and it must be closed before
  // the context goes away.
  end_frame();
  state.SetLabel(styles[state.range(0)]);
}
// Four styles with mirroring off and on make eight runs; the first argument is the index into
// styles.
BENCHMARK(BM_PaintVisualizer)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"style", "mirror"})
    ->Unit(benchmark::kMicrosecond);

// Time is simulated: now stays fixed while t advances by a sixtieth of a second per call, so the
// animation is sampled at 60 steps a second however fast the loop runs.
void BM_SelectBandsMediaAnimation(benchmark::State& state) {
  auto app = quiet_app();
  MediaState m;
  m.available = true;
  m.status = "Playing";
  m.title = "A fairly long track title, as players report them";
  m.artist = "Some Artist feat. Another";
  m.volume = 70;
  app->media.media = m;
  const Instant now = std::chrono::steady_clock::now();
  double t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(select_spectrum_bands(*app, now, t));
    t += 1.0 / 60;
  }
}
BENCHMARK(BM_SelectBandsMediaAnimation)->Unit(benchmark::kMicrosecond);

// User plus system time of the whole process, all threads included. For example, 2.5 s of user and
// 0.25 s of system time give 2.75.
double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The real window: start, settle for 1 s, then 10 s measured.
void BM_FullScreenStageProcessCpu(benchmark::State& state) {
  bench::TempConfigHome home("viz");
  for (auto _ : state) {
    DeckConfig cfg = default_deck_config();
    cfg.viz.fps = 60;
    cfg.viz.nav = false;
    // Zero also means that measuring has not begun; frame_done sets it once, after the settling
    // second.
    double cpu_at = 0;
    std::chrono::steady_clock::time_point started, measured_from;
    int frames = 0, frames_at = 0;
    DeckRunHooks hooks;
    hooks.started = [&](DeckApp& app) {
      app.nav.fullscreen_visualizer = true;
      started = std::chrono::steady_clock::now();
    };
    hooks.frame_done = [&](DeckApp& app) {
      ++frames;
      // The computer's frames, fresh all the time, so the strip moves.
      std::vector<float> b(24);
      // A sawtooth that shifts by one band per frame: in frame 1 the first band is 1/24 and the
      // last is 0, because (1 + 23) % 24 wraps round.
      for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<float>((frames + i) % 24) / 24.0f;
      app.spectrum.bands = std::move(b);
      app.spectrum.bands_at = std::chrono::steady_clock::now();
      const auto now = std::chrono::steady_clock::now();
      // CPU time, wall time and frame count are sampled together here, so the differences taken
      // later cover the same span.
      if (cpu_at == 0 && now - started > 1s) {
        cpu_at = cpu_seconds();
        measured_from = now;
        frames_at = frames;
      }
      if (cpu_at > 0 && now - measured_from >= 10s) request_close();
    };
    // The closing figures are read after run_deck returns, so shutting the window down counts in
    // both the CPU time and the wall time.
    run_deck(WindowOptions{}, cfg, hooks);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - measured_from).count();
    // A percentage of one core: 1.5 CPU seconds over 10 s of wall time give 15, and several busy
    // threads can push it above 100.
    state.counters["cpu_percent"] = 100.0 * (cpu_seconds() - cpu_at) / wall;
    state.counters["fps"] = static_cast<double>(frames - frames_at) / wall;
  }
}
// One iteration already lasts over eleven seconds, and a further one would overwrite the counters
// of the one before.
BENCHMARK(BM_FullScreenStageProcessCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
