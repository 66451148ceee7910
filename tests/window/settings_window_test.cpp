// The settings page in the real app under SDL's offscreen driver: its top
// with a language pack loaded kept as a screenshot, and "quit" at the foot
// of the page ending the program after the last pending change is written.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/config_save.hpp"
#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "config/config_json.hpp"
#include "pages/page_kit.hpp"
#include "support/png_check.hpp"
#include "support/temp_env.hpp"
#include "support/window_script.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;

DeckConfig settings_config() {
  DeckConfig config = default_deck_config();
  config.lang = "en";
  config.last_page = "settings";
  config.style.animations = false;
  config.hosts.push_back(HostConfig{.id = "pc1", .name = "studio", .url = "http://127.0.0.1:9", .token = "t"});
  return config;
}

TEST(SettingsWindow, PageWithALanguagePackScreenshot) {
  test::TempHome home;
  test::write_file(config_dir() / "lang" / "de.toml", "name = \"Deutsch\"\nauthor = \"Jana\"\n");
  const fs::path png = fs::path(VTL_TEST_BUILD_DIR) / "artifacts" / "settings_page.png";
  fs::create_directories(png.parent_path());
  fs::remove(png);
  bool listed = false;
  DeckRunHooks hooks;
  hooks.frame_done = [&](DeckApp&) { listed = listed || control_rect("Deutsch · Jana").has_value(); };
  WindowOptions opts;
  opts.max_frames = 20;
  opts.screenshot = png;
  ASSERT_EQ(run_deck(opts, settings_config(), hooks), 0);
  EXPECT_TRUE(listed);
  auto shot = test::summarize_png(png);
  ASSERT_TRUE(shot) << "no screenshot at " << png;
  EXPECT_EQ(shot->width, 1280);
  EXPECT_GT(shot->sampled_colours, 3u);
}

TEST(SettingsWindow, QuitEndsTheProgramAfterTheFinalSave) {
  test::TempHome home;
  test::Script script;
  // Scrolls the page until "quit" sits in the window above the navigation
  // bar, at the same place two frames running.
  auto quit_in_view = [settled = test::control_settled("quit")](DeckApp& app) mutable {
    const auto r = control_rect("quit");
    if (r && r->Max.y < 680 && settled(app)) return true;
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 640;
    move.motion.y = 400;
    SDL_PushEvent(&move);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2;
    wheel.wheel.preciseY = -2.0f;
    SDL_PushEvent(&wheel);
    return false;
  };
  script.steps = {
      {"quit in view", quit_in_view,
       [&](DeckApp& app) {
         app.config.audio.volume = 33;  // a slider change still waiting for its pause
         mark_save_due(app, std::chrono::steady_clock::now());
         script.tap("quit");
       }},
      {"the window closes", [](DeckApp&) { return false; }, [](DeckApp&) {}},
  };
  DeckRunHooks hooks;
  hooks.frame_done = [&](DeckApp& app) { script.frame(app); };
  EXPECT_EQ(run_deck(WindowOptions{}, settings_config(), hooks), 0);
  EXPECT_FALSE(script.timed_out) << "stuck at: " << script.stuck_at();
  EXPECT_EQ(script.next, 1u);

  auto saved = read_deck_config(test::read_file(deck_config_path()));
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved->audio.volume, 33);
}

}  // namespace
}  // namespace vtl
