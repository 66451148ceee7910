// The chrome in a real window under SDL's offscreen driver: the top bar, the
// navigation bar and an opened control centre, kept as a screenshot.
#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "app/deck_app.hpp"
#include "app/stage.hpp"
#include "app/window.hpp"
#include "support/png_check.hpp"
#include "theme/fonts.hpp"
#include "theme/style.hpp"

namespace fs = std::filesystem;

namespace vtl {
namespace {

struct Pixel {
  int r, g, b;
};

Pixel pixel_at(const test::RgbaImage& img, int x, int y) {
  const unsigned char* p = img.at(x, y);
  return Pixel{p[0], p[1], p[2]};
}

// Runs the chrome alone for a few frames in a real window and keeps the last
// one as artifacts/<name>; `setup` fills the state once the toolkit is up.
std::unique_ptr<DeckApp> run_chrome(const DeckConfig& config, bool dark, const fs::path& png,
                                    const std::function<void(DeckApp&)>& setup) {
  fs::create_directories(png.parent_path());
  fs::remove(png);
  AppServices services;
  services.play_cue = [](const DeckConfig&, SoundCue) {};
  services.save_config = [](const DeckConfig&) { return Status{}; };
  std::unique_ptr<DeckApp> app;
  WindowOptions opts;
  opts.max_frames = 6;
  opts.screenshot = png;
  WindowApp runner;
  runner.start = [&](ImGuiContext* ctx) {
    install_fonts(ctx);
    apply_theme(ctx, dark);
    app = std::make_unique<DeckApp>(make_deck_app(config, Clock::now(), services));
    setup(*app);
  };
  runner.frame = [&] {
    ChromeFrame c = draw_chrome_body(*app, Clock::now());
    draw_chrome_overlays(*app, c, Clock::now(), false);
    return 0;
  };
  EXPECT_EQ(run_window(opts, std::move(runner)), 0);
  return app;
}

// Known levels, one notification (read or not) and the centre open.
void open_centre_over_home(DeckApp& a, bool all_read) {
  a.clock_text = "12:34";
  a.sys.battery = 76;
  a.sys.volume = 40;
  a.sys.brightness = 65;
  a.sys.levels_in_flight = true;  // no level programs in the test
  a.notes.live.push_back(Notification{.id = 1, .app = "mail", .summary = "new message", .body = "hello"});
  if (all_read) a.notes.read_ids.insert(1);
  a.notes.unread_count = all_read ? 0 : 1;
  set_control_centre_open(a, true, Clock::now());
}

TEST(ChromeWindow, TopBarNavBarAndOpenControlCentre) {
  const fs::path png = fs::path(VTL_TEST_BUILD_DIR) / "artifacts" / "chrome.png";
  DeckConfig config;
  config.last_page = "home";
  config.style.animations = false;
  config.show_clock = true;
  auto app = run_chrome(config, true, png, [](DeckApp& a) { open_centre_over_home(a, false); });
  ASSERT_TRUE(app);
  EXPECT_TRUE(app->cc.open);

  const auto img = test::load_png_rgba(png);
  ASSERT_TRUE(img) << "no screenshot at " << png;
  ASSERT_EQ(img->width, 1280);
  ASSERT_EQ(img->height, 800);
  const Palette p = palette_for_mode(true);
  // Below the control centre the dimmed page shows; the panel itself carries
  // its own dark fill; the navigation bar sits at the bottom centre.
  const Pixel page = pixel_at(*img, 20, 700);
  const Pixel panel = pixel_at(*img, 640 - 400, 30);
  const Pixel dock = pixel_at(*img, 640, 800 - 8 - 3);
  EXPECT_LT(page.r + page.g + page.b, p.bg.r + p.bg.g + p.bg.b + 1) << "the backdrop darkens the page";
  EXPECT_NEAR(panel.r, 0x12, 12);
  EXPECT_NEAR(panel.g, 0x18, 12);
  EXPECT_NEAR(panel.b, 0x20, 12);
  EXPECT_NE(dock.r + dock.g + dock.b, page.r + page.g + page.b) << "the navigation bar's frame";
}

TEST(ChromeWindow, ControlCentreWithEverythingRead) {
  const fs::path png = fs::path(VTL_TEST_BUILD_DIR) / "artifacts" / "control-centre-all-read.png";
  DeckConfig config;
  config.last_page = "home";
  config.style.animations = false;
  config.show_clock = true;
  auto app = run_chrome(config, true, png, [](DeckApp& a) {
    a.lang = UiLang::English;
    open_centre_over_home(a, true);
  });
  ASSERT_TRUE(app);
  EXPECT_TRUE(app->cc.open);
  const auto img = test::load_png_rgba(png);
  ASSERT_TRUE(img) << "no screenshot at " << png;
  EXPECT_EQ(img->width, 1280);
}

TEST(ChromeWindow, TopBarWithTheCentreClosed) {
  const fs::path png = fs::path(VTL_TEST_BUILD_DIR) / "artifacts" / "chrome_closed.png";
  DeckConfig config;
  config.style.animations = false;
  config.hosts.push_back(HostConfig{.id = "pc1", .name = "desk", .url = "http://127.0.0.1:47830", .token = "t"});
  config.active_host = "pc1";
  config.last_page = "media";
  run_chrome(config, false, png, [](DeckApp& a) {
    a.dark = false;
    a.clock_text = "09:05";
    a.sys.battery = 15;
  });
  const auto img = test::load_png_rgba(png);
  ASSERT_TRUE(img);
  const Palette p = palette_for_mode(false);
  const Pixel bar = pixel_at(*img, 4, 4);
  EXPECT_NEAR(bar.r, p.bg.r, 2);
  EXPECT_NEAR(bar.g, p.bg.g, 2);
  EXPECT_NEAR(bar.b, p.bg.b, 2);
}

}  // namespace
}  // namespace vtl
