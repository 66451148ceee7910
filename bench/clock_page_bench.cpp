// CPU per frame of the clock page (animated grid face, 10 installed addons
// of which 3 enabled bring a clock, read from disk every frame as the face
// row does; target under 1 ms), and of each face alone over the window.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <chrono>
#include <fstream>
#include <memory>

#include "addons/addons.hpp"
#include "app/deck_app.hpp"
#include "clock/clock_face.hpp"
#include "clock/clock_page.hpp"
#include "headless_context.hpp"

namespace {

using namespace vtl;

// Parent directories come first because std::ofstream creates a file but no folders. The stream is
// a temporary, so the text is flushed and closed when the statement ends.
void write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// Members are built in this order and destroyed in reverse: `home` exists before the constructor
// body writes under addons_dir(), and it outlives both the context and the app.
struct Stage {
  bench::TempConfigHome home{"clock"};
  bench::HeadlessContext ui;
  std::unique_ptr<DeckApp> app;

  Stage() {
    DeckConfig cfg = default_deck_config();
    cfg.lang = "en";
    for (int i = 0; i < 10; ++i) {
      const std::string id = "addon-" + std::to_string(i);
      const bool clock = i < 3;
      // Ten manifests, but just addon-0 to addon-2 name a clock file, which is then written beside
      // the manifest and enabled; addon-3 to addon-9 carry an empty "clock".
      write(addons_dir() / id / "addon.json", "{\"id\": \"" + id + "\", \"name\": \"Addon " + std::to_string(i) +
                                                   "\", \"deck\": {\"clock\": \"" + (clock ? "clock.json" : "") +
                                                   "\"}}");
      if (clock) write(addons_dir() / id / "clock.json", "{\"style\": \"digital\", \"caption\": \"x\"}");
      if (clock) cfg.addons.enabled.push_back(id);
    }
    AppServices quiet = default_services();
    quiet.play_cue = [](const DeckConfig&, SoundCue) {};
    app = std::make_unique<DeckApp>(make_deck_app(cfg, std::chrono::steady_clock::now(), quiet));
    app->lang = UiLang::English;
    install_theme(cfg.style);
    apply_theme(ui.ctx, true);
  }
};

Stage& stage() {
  // Built on the first call and shared by the benchmarks, so the disk setup runs once, ahead of
  // the timed loops, and a config change made by one benchmark stays for the next.
  static Stage s;
  return s;
}

void BM_ClockPageFrame(benchmark::State& state) {
  Stage& s = stage();
  s.app->config.clock = ClockCfg{};  // animated grid face
  auto frame = [&] {
    bench::fullscreen_frame("clock", [&] { clock_page(*s.app, palette_for_mode(s.ui.ctx), std::chrono::steady_clock::now()); });
  };
  // Untimed frames, so that first-use work such as creating the window stays out of the figures.
  frame();
  frame();
  for (auto _ : state) frame();
}
BENCHMARK(BM_ClockPageFrame)->Unit(benchmark::kMicrosecond);

void BM_ClockFaceAlone(benchmark::State& state, const char* style) {
  Stage& s = stage();
  ClockCfg clock;
  clock.style = style;
  clock.show_media = true;
  // Taken once here, while the page benchmark calls palette_for_mode inside its timed frame.
  const Palette p = palette_for_mode(s.ui.ctx);
  auto frame = [&] {
    bench::fullscreen_frame("face", [&] {
      const ImRect r(ImVec2(0, 0), ImGui::GetIO().DisplaySize);
      draw_clock_face(ImGui::GetWindowDrawList(), r, *s.app, p, clock,
                      clock_face_inputs(*s.app, UiLang::English, static_cast<float>(ImGui::GetTime())));
    });
  };
  frame();
  for (auto _ : state) frame();
}
BENCHMARK_CAPTURE(BM_ClockFaceAlone, grid, "grid")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ClockFaceAlone, digital, "digital")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ClockFaceAlone, analog, "analog")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ClockFaceAlone, minimal, "minimal")->Unit(benchmark::kMicrosecond);

}  // namespace
