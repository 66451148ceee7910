// CPU per frame of the settings page: every card drawn headless with the
// program's fonts, three language packs loaded and two that fail to load.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/deck_app.hpp"
#include "headless_context.hpp"
#include "i18n/packs.hpp"
#include "pages/settings.hpp"
#include "theme/style.hpp"

namespace {

namespace fs = std::filesystem;
using namespace vtl;

// Builds the settings page's state once, then draws the same page repeatedly under the timer. The
// constructor writes the language files, loads them, creates the app and applies its theme; each
// frame then reads that app and the toolkit context. Members initialise in declaration order, so
// ui must stay above ctx, which copies its pointer.
struct Stage {
  bench::TempConfigHome home{"settings"};
  bench::HeadlessContext ui;
  ImGuiContext* ctx = ui.ctx;
  std::unique_ptr<DeckApp> app;

  Stage() {
    const fs::path lang = home.root / "vantilane" / "lang";
    fs::create_directories(lang);
    std::ofstream(lang / "de.toml") << "name = \"Deutsch\"\n[strings]\n\"настройки\" = \"Einstellungen\"\n";
    std::ofstream(lang / "fr.toml") << "name = \"Français\"\nauthor = \"Marie\"\n";
    std::ofstream(lang / "pl.toml") << "name = \"Polski\"\n";
    // Valid TOML but with no name and a number as its code; the next file has a key without a
    // value, which does not parse.
    std::ofstream(lang / "bad.toml") << "code = 5\n";
    std::ofstream(lang / "worse.toml") << "name = \n";
    // Must follow the writes above, or the packs would not be there to load.
    reload_lang_packs();

    DeckConfig cfg = default_deck_config();
    AppServices quiet = default_services();
    quiet.play_cue = [](const DeckConfig&, SoundCue) {};
    app = std::make_unique<DeckApp>(make_deck_app(cfg, std::chrono::steady_clock::now(), quiet));
    app->lang = UiLang::English;
    app->input.feed.input_device_names = {"Steam Deck Controller · /dev/input/event5"};
    app->share.share_frames_sent = 240;
    app->share.share_last_size = {1280, 800};
    install_theme(cfg.style);
    apply_theme(ctx, true);
  }
  void frame() {
    bench::fullscreen_frame("settings", [&] {
      draw_settings_page(*app, palette_for_mode(ctx), std::chrono::steady_clock::now());
    });
  }
};

void BM_SettingsPageFrame(benchmark::State& state) {
  // Static, so the setup is kept when the library calls this function again with another iteration
  // count.
  static Stage s;
  // One untimed frame keeps first-draw work out of the figures.
  s.frame();
  for (auto _ : state) s.frame();
}
BENCHMARK(BM_SettingsPageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
