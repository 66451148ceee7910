// The clock page in the real app under SDL's offscreen driver: a
// screenshot of the page with each face and of the full-screen clock (kept
// as artefacts), and the save and export buttons tapped by a finger.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "addons/addons.hpp"
#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "config/config_json.hpp"
#include "pages/page_kit.hpp"
#include "support/png_check.hpp"
#include "support/temp_env.hpp"
#include "support/window_script.hpp"
#include "support/zip_entries.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;

// English, opening on the clock page: a paired computer makes the saved page
// the start page; nothing listens on its port.
DeckConfig clock_config() {
  DeckConfig config = default_deck_config();
  config.lang = "en";
  config.last_page = "clock";
  config.hosts.push_back(HostConfig{.id = "desk", .name = "desk", .url = "http://127.0.0.1:9"});
  // The caption also names what is written later: the package "berlin-1.0.0.vtladdon" and the
  // addon id "berlin". Changing it here means changing those checks.
  config.clock.caption = "Berlin";
  return config;
}

void shoot(const std::string& name, const std::function<void(DeckApp&)>& setup, bool scroll = false) {
  test::TempHome home;
  const fs::path png = fs::path(VTL_TEST_BUILD_DIR) / "artifacts" / name;
  fs::create_directories(png.parent_path());
  // An old picture would hide a run that wrote none.
  fs::remove(png);
  WindowOptions opts;
  // Scrolling takes one wheel turn a frame, so it needs many more frames than a page that is shown
  // as it opens.
  opts.max_frames = scroll ? 40 : 8;
  opts.screenshot = png;
  DeckRunHooks hooks;
  hooks.started = setup;
  // No condition stops the wheel; the frame limit ends both it and the run.
  if (scroll) hooks.frame_done = [](DeckApp&) { test::push_wheel_down(); };
  // A fatal failure here leaves this helper, not the test that called it, so the remaining
  // pictures are still taken.
  ASSERT_EQ(run_deck(opts, clock_config(), hooks), 0);
  const auto shot = test::summarize_png(png);
  ASSERT_TRUE(shot) << "no screenshot at " << png;
  EXPECT_EQ(shot->width, 1280);
  EXPECT_GT(shot->sampled_colours, 3u);
}

TEST(ClockWindow, ScreenshotOfEachFaceAndFullScreen) {
  for (const char* style : {"grid", "digital", "analog", "minimal"})
    shoot(std::string("clock-") + style + ".png", [style](DeckApp& app) { app.config.clock.style = style; });
  shoot("clock-fullscreen.png", [](DeckApp& app) {
    app.config.clock.show_media = true;
    app.nav.fullscreen_clock = true;
  });
  // The settings card, scrolled into view by the wheel.
  shoot("clock-card.png", [](DeckApp& app) {
    app.config.clock.follow_theme = false;
    app.config.clock.show_media = true;
  }, true);
}

// Turns the mouse wheel over the page until the control is in view.
std::function<bool(DeckApp&)> scrolled_into_view(const char* label) {
  // Built once and carried along from frame to frame. Made anew in each call, it would lose
  // whatever it remembers of the control's earlier places.
  auto settled = test::control_settled(label);
  return [label, settled](DeckApp& app) mutable {
    const auto r = control_rect(label);
    // The whole control must lie between 120 and 680 of the window's 800 rows, clear of the bars
    // at top and bottom. One from 640 to 700 is still scrolled on, as is one not drawn yet.
    if (r && r->Min.y > 120 && r->Max.y < 680) return settled(app);
    test::push_wheel_down();
    return false;
  };
}

TEST(ClockEndToEnd, TappedSaveAndExportsWriteTheirFiles) {
  test::TempHome home;
  // Sends the exports into the temporary home. "$HOME" is written out literally, so the program
  // has to expand it itself.
  test::write_file(home.config_home() / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/exports\"\n");
  const fs::path exports = home.home() / "exports";
  // Filled in the first step and compared after the app is gone, so these must outlive the run.
  std::string css;
  ClockCfg shown;
  test::Script s;
  auto toast_says = [](const char* start) {
    return [start](DeckApp& a) { return a.toast && a.toast->text.starts_with(start); };
  };
  s.steps = {
      {"buttons in view", scrolled_into_view("save clock"), [&](DeckApp& a) {
         css = a.config.style.css;
         shown = a.config.clock;
         s.tap("export clock");
       }},
      {"clock exported", toast_says("exported:"), [&](DeckApp& a) {
         // Both exports answer with a toast that starts with "exported:". Without the reset the
         // next step would take the first one for its own and go on before the theme was written.
         a.toast.reset();
         s.tap("export theme");
       }},
      {"theme exported", toast_says("exported:"), [&](DeckApp&) { s.tap("save clock"); }},
      {"clock saved", toast_says("clock saved as an addon"), [](DeckApp&) {}},
  };
  DeckRunHooks hooks;
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  ASSERT_EQ(run_deck(WindowOptions{}, clock_config(), hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();

  const auto clock_pkg = test::read_zip_entries(exports / "berlin-1.0.0.vtladdon");
  ASSERT_EQ(clock_pkg.size(), 2u);
  EXPECT_EQ(clock_pkg[0].name, "addon.json");
  EXPECT_EQ(clock_pkg[1].name, "clock.json");
  // Byte for byte what the config writer makes of the settings noted before the tap.
  EXPECT_EQ(clock_pkg[1].bytes, write_clock_cfg(shown));

  std::vector<test::ZipEntry> theme_pkg;
  // The theme's full file name is not fixed here, so it is found by its prefix. If there is none,
  // the list stays empty and the size check below fails.
  for (const auto& e : fs::directory_iterator(exports))
    if (e.path().filename().string().starts_with("theme-")) theme_pkg = test::read_zip_entries(e.path());
  ASSERT_EQ(theme_pkg.size(), 2u);
  EXPECT_EQ(theme_pkg[1].name, "theme.css");
  EXPECT_EQ(theme_pkg[1].bytes, css);

  auto saved = find_installed_addon("berlin");
  ASSERT_TRUE(saved);
  // The saved addon must give back equal settings when loaded, not merely exist.
  EXPECT_EQ(load_addon_clock(*saved), shown);
  const std::string deck_json = test::read_file(home.config_home() / "vantilane" / "deck.json");
  // Saving also has to enable the addon, as the sole entry. The text is matched with its line
  // breaks and indentation, so a change in how the JSON is laid out fails here too.
  EXPECT_NE(deck_json.find("\"enabled\": [\n      \"berlin\"\n    ]"), std::string::npos) << deck_json;
}

}  // namespace
}  // namespace vtl
