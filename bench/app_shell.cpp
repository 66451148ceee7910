// The shell's costs: start-up to the first frame (offscreen window, whole
// construction), one idle frame of the per-frame update, and the tick's
// draining of job results.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/deck_app.hpp"
#include "app/tick.hpp"
#include "app/update.hpp"
#include "app/window.hpp"
#include "app/window_icon.hpp"
#include "config/deck_config.hpp"
#include "theme/fonts.hpp"
#include "theme/style.hpp"

namespace {

namespace fs = std::filesystem;

// Settings, packs and caches stay out of the user's folders.
void private_home() {
  static const fs::path root = fs::temp_directory_path() / ("vtl-bench-shell-" + std::to_string(::getpid()));
  fs::create_directories(root);
  setenv("HOME", root.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / ".config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root / ".cache").c_str(), 1);
  setenv("XDG_DATA_HOME", (root / ".local/share").c_str(), 1);
}

vtl::DeckConfig quiet_config() {
  vtl::DeckConfig c = vtl::default_deck_config();
  c.sound.enabled = false;
  return c;
}

void BM_StartToFirstFrame(benchmark::State& state) {
  private_home();
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  vtl::WindowOptions opts;
  opts.max_frames = 1;
  opts.icon_png = vtl::window_icon_png();
  for (auto _ : state) {
    if (vtl::run_deck(opts, quiet_config()) != 0) {
      state.SkipWithError("no window");
      break;
    }
  }
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// One frame with nothing to do: the tick, the body and the toast check, on a
// toolkit context without a renderer.
void BM_IdleFrame(benchmark::State& state) {
  private_home();
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(1280, 800);
  io.DeltaTime = 1.0f / 60.0f;
  vtl::apply_theme(ctx, true);
  vtl::install_fonts(ctx);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  vtl::DeckApp app = vtl::make_deck_app(quiet_config(), vtl::Clock::now(), vtl::default_services());
  for (auto _ : state) {
    ImGui::NewFrame();
    benchmark::DoNotOptimize(vtl::update_frame(app, vtl::Clock::now()));
    ImGui::Render();
  }
  ImGui::DestroyContext(ctx);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

void BM_DrainJobResults(benchmark::State& state) {
  vtl::DeckConfig c = quiet_config();
  vtl::HostConfig h;
  h.id = "pc";
  h.url = "http://127.0.0.1:1";
  c.hosts.push_back(h);
  c.active_host = "pc";
  vtl::AppServices s = vtl::default_services();
  s.play_cue = [](const vtl::DeckConfig&, vtl::SoundCue) {};
  vtl::DeckApp app = vtl::make_deck_app(c, vtl::Clock::now(), s);
  const vtl::JobOrigin origin = vtl::current_origin(app);
  for (auto _ : state) {
    for (int i = 0; i < 64; ++i) app.job_tx.send(vtl::JobMsg::PcVolume{origin, static_cast<std::uint8_t>(i)});
    vtl::drain_job_results(app, vtl::Clock::now());
  }
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_DrainJobResults);

}  // namespace
