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

// The language card's switch row and the gamepad look row, 14 px between
// the switches and the look row 14 px in.
TEST(SettingsWindow, SwitchRowsScreenshot) {
  test::TempHome home;
  const fs::path shot = test::fresh_shot("settings-switch-rows.png");
  test::Script script;
  script.steps = {
      {"both rows in view",
       [look_row = test::scrolled_notch_by_notch("sticks", 680)](DeckApp& a) mutable {
         const auto header = control_rect("clock in the header");
         return look_row(a) && header && header->Min.y > 70;
       },
       [](DeckApp&) {}},
      test::screenshot_step(shot)};
  DeckRunHooks hooks;
  hooks.frame_done = [&](DeckApp& app) { script.frame(app); };
  ASSERT_EQ(run_deck(WindowOptions{}, settings_config(), hooks), 0);
  ASSERT_FALSE(script.timed_out) << "stuck at: " << script.stuck_at();
  test::expect_screenshot(shot);
}

TEST(SettingsWindow, QuitEndsTheProgramAfterTheFinalSave) {
  test::TempHome home;
  test::Script script;
  script.steps = {
      {"quit in view", test::scrolled_into_view("quit"),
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
