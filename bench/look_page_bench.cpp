// CPU per frame of the look page, the heaviest page of the look and feel:
// every section drawn headless with the program's fonts.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/deck_app.hpp"
#include "headless_context.hpp"
#include "pages/look.hpp"
#include "pages/look_model.hpp"
#include "theme/packs.hpp"
#include "theme/style.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vtl;

// A private config folder with a few packs and an addon theme, and the
// shared headless toolkit context.
struct Stage {
  bench::TempConfigHome home{"look"};
  fs::path root = home.root;
  bench::HeadlessContext ui;
  ImGuiContext* ctx = ui.ctx;
  std::unique_ptr<DeckApp> app;

  Stage() {
    for (const char* name : {"dusk", "paper", "night"}) (void)save_theme_file(name, grid_theme_css());
    const fs::path addon = root / "vantilane" / "addons" / "glow";
    fs::create_directories(addon);
    std::ofstream(addon / "addon.json") << R"({"id": "glow", "name": "Glow", "deck": {"theme": "t.css"}})";
    std::ofstream(addon / "t.css") << ":root { --bg: #101820; }";

    DeckConfig cfg = default_deck_config();
    AppServices quiet = default_services();
    quiet.play_cue = [](const DeckConfig&, SoundCue) {};
    app = std::make_unique<DeckApp>(make_deck_app(cfg, std::chrono::steady_clock::now(), quiet));
    install_theme(cfg.style);
    apply_theme(ctx, true);
  }
  void frame() {
    bench::fullscreen_frame("look", [&] { draw_look_page(*app, palette_for_mode(ctx), std::chrono::steady_clock::now()); });
  }
};

Stage& stage() {
  static Stage s;
  return s;
}

// The page as it is drawn every frame while shown: folders listed once.
void BM_LookPageFrame(benchmark::State& state) {
  Stage& s = stage();
  s.frame();
  for (auto _ : state) s.frame();
}
BENCHMARK(BM_LookPageFrame)->Unit(benchmark::kMicrosecond);

// For comparison: the same frame when the themes and addons folders are
// listed and every preset sheet loaded in each frame.
void BM_LookPageFrameListingFolders(benchmark::State& state) {
  Stage& s = stage();
  for (auto _ : state) {
    s.app->look.listings.stale = true;
    s.frame();
  }
}
BENCHMARK(BM_LookPageFrameListingFolders)->Unit(benchmark::kMicrosecond);

// What one change adds to its frame: the commit installs the theme and
// pushes it into the toolkit (the save itself is deferred).
void BM_LookCommitChange(benchmark::State& state) {
  Stage& s = stage();
  bool wide = false;
  for (auto _ : state) {
    LookFrame f = begin_look_frame(s.app->config);
    wide = !wide;
    f.theme.grid_step = wide ? 40.0f : 32.0f;
    f.changed = true;
    ImGui::NewFrame();
    if (commit_look_frame(f, s.app->config, s.app->look.css_edit_text).theme_installed) apply_theme(s.ctx, true);
    ImGui::Render();
  }
}
BENCHMARK(BM_LookCommitChange)->Unit(benchmark::kMicrosecond);

}  // namespace
