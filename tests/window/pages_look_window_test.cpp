// The look page in a real window under SDL's offscreen driver, one
// screenshot per mode (kept in the build folder's artefacts for review).
#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "pages/look.hpp"
#include "pages/page_kit.hpp"
#include "support/png_check.hpp"
#include "support/window_script.hpp"
#include "support/temp_env.hpp"
#include "theme/fonts.hpp"
#include "theme/packs.hpp"
#include "theme/style.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;

Colour pixel(const test::RgbaImage& image, int x, int y) {
  const unsigned char* c = image.at(x, y);
  return rgb(c[0], c[1], c[2]);
}

void shoot(bool dark, const char* name, float scroll = 0) {
  test::TempHome home;
  const fs::path dir = fs::path(VTL_TEST_BUILD_DIR) / "artifacts";
  fs::create_directories(dir);
  const fs::path png = dir / name;
  fs::remove(png);

  // Two packs of the user's own, listed among the presets and below.
  ASSERT_TRUE(save_theme_file("dusk", theme_pack_css("mocha").value()));
  ASSERT_TRUE(save_theme_file("paper", theme_pack_css("latte").value()));

  std::unique_ptr<DeckApp> app;
  WindowApp runner;
  runner.start = [&](ImGuiContext* ctx) {
    install_fonts(ctx);
    DeckConfig cfg = default_deck_config();
    cfg.dark = dark;
    AppServices quiet = default_services();
    quiet.play_cue = [](const DeckConfig&, SoundCue) {};
    app = std::make_unique<DeckApp>(make_deck_app(cfg, std::chrono::steady_clock::now(), quiet));
    app->lang = UiLang::English;
    install_theme(cfg.style);
    apply_theme(ctx, dark);
  };
  runner.frame = [&] {
    const Palette p = palette_for_mode(ImGui::GetCurrentContext());
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, im_colour(p.bg));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(24, 20));
    ImGui::Begin("look", nullptr, ImGuiWindowFlags_NoDecoration);
    draw_look_page(*app, p, std::chrono::steady_clock::now());
    if (scroll > 0) ImGui::SetScrollY(scroll);
    ImGui::End();
    ImGui::PopStyleVar();
    ImGui::PopStyleColor();
    return 16;
  };
  WindowOptions opts;
  opts.max_frames = 6;
  opts.screenshot = png;
  ASSERT_EQ(run_window(opts, std::move(runner)), 0);
  app.reset();

  const auto image = test::load_png_rgba(png);
  ASSERT_TRUE(image) << "no screenshot at " << png;
  // The page background around the cards is the mode's bg; the first card
  // is filled with its card colour.
  const Palette p = palette_for_mode(dark);
  EXPECT_EQ(pixel(*image, 4, image->height / 2), p.bg);
  if (scroll == 0) {
    EXPECT_EQ(pixel(*image, 40, 130), p.card);
  }
}

TEST(LookWindow, DarkScreenshot) { shoot(true, "look-dark.png"); }
TEST(LookWindow, LightScreenshot) { shoot(false, "look-light.png"); }
// The page in the running application, under its top bar and above its
// navigation bar.
TEST(LookWindow, InTheApplication) {
  test::TempHome home;
  const fs::path png = fs::path(VTL_TEST_BUILD_DIR) / "artifacts" / "look-app.png";
  fs::create_directories(png.parent_path());
  fs::remove(png);
  DeckConfig config = default_deck_config();
  // A paired computer, so that the start page is the saved one; nothing
  // listens on its port.
  config.hosts.push_back(HostConfig{.id = "desk", .name = "desk", .url = "http://127.0.0.1:9"});
  config.last_page = "theme";
  WindowOptions opts;
  opts.max_frames = 8;
  opts.screenshot = png;
  ASSERT_EQ(run_deck(opts, config), 0);
  const auto shot = test::summarize_png(png);
  ASSERT_TRUE(shot) << "no screenshot at " << png;
  EXPECT_GT(shot->sampled_colours, 3u);
}

// The lower sections, for review.
TEST(LookWindow, LowerSectionsScreenshots) {
  shoot(true, "look-dark-2.png", 760);
  shoot(true, "look-dark-3.png", 1520);
  shoot(false, "look-light-4.png", 2280);
}

// A theme applied on the page, inside the page area's pushed fill: what is
// drawn over it afterwards (the toast) takes the new theme as well.
TEST(LookWindow, AToastAfterSwitchingToLightIsDrawnLight) {
  test::TempHome home;
  const fs::path shot = test::fresh_shot("look-light-toast.png");
  test::Script s;
  s.steps = {
      {"mode switch", test::control_settled("тёмная"), [&](DeckApp&) { s.tap("тёмная"); }},
      {"light", [](DeckApp& a) { return !a.dark; }, [](DeckApp&) {}},
      {"import in view", test::scrolled_notch_by_notch("импортировать", 560, 80),
       [&](DeckApp&) { s.tap("импортировать"); }},
      {"toast", [](DeckApp& a) { return a.toast.has_value(); }, [](DeckApp&) {}},
      test::screenshot_step(shot),
  };
  DeckConfig config = default_deck_config();
  config.hosts.push_back(HostConfig{.id = "desk", .name = "desk", .url = "http://127.0.0.1:9"});
  config.last_page = "theme";
  DeckRunHooks hooks;
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  ASSERT_EQ(run_deck(WindowOptions{}, config, hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();

  const auto image = test::load_png_rgba(shot);
  ASSERT_TRUE(image) << "no screenshot at " << shot;
  // Inside the toast's lower margin, below its text.
  const Colour fill = pixel(*image, image->width / 2, image->height - 92 - 4);
  auto distance = [](Colour a, Colour b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); };
  EXPECT_LT(distance(fill, palette_for_mode(false).bg2), distance(fill, palette_for_mode(true).bg2))
      << "toast fill " << int(fill.r) << "," << int(fill.g) << "," << int(fill.b);
}

}  // namespace
}  // namespace vtl
