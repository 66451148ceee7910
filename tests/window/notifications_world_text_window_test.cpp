// A notification card in scripts and symbols the start-up atlas lacks, on
// the notifications page in a real window: the frames after the first draw
// every character from the font chain, none as the fallback "?". The
// screenshot goes to artifacts/.
#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <memory>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "notifications/notifications_page.hpp"
#include "support/draw_text_probe.hpp"
#include "support/png_check.hpp"
#include "theme/fonts.hpp"
#include "theme/style.hpp"

namespace fs = std::filesystem;

namespace vtl {
namespace {

// Looks through the glyphs of the frame last rendered. None of the card texts contains a question
// mark, so one among the glyphs counts as the fallback.
bool drew_fallback() {
  for (const test::DrawnGlyph& g : test::drawn_glyphs(ImGui::GetDrawData()))
    if (g.cp == '?') return true;
  return false;
}

TEST(NotificationsWindow, ACardInOtherScriptsShowsNoFallbackGlyph) {
  if (!build_font_definitions().find("system-sans")) GTEST_FAIL() << "the system fallback fonts are missing";
  const fs::path png = fs::path(VTL_TEST_BUILD_DIR) / "artifacts" / "notifications_world_text.png";
  fs::create_directories(png.parent_path());
  fs::remove(png);
  AppServices services;
  // The two services set here neither play a sound nor write a file.
  services.play_cue = [](const DeckConfig&, SoundCue) {};
  services.save_config = [](const DeckConfig&) { return Status{}; };
  std::unique_ptr<DeckApp> app;
  WindowOptions opts;
  opts.max_frames = 6;
  opts.screenshot = png;
  WindowApp runner;
  std::vector<bool> fallback;  // per frame drawn
  bool found = false;
  // install_fonts and apply_theme need the ImGui context, which is handed in here; app lives
  // outside so that the frame callback can use it.
  runner.start = [&](ImGuiContext* ctx) {
    install_fonts(ctx);
    apply_theme(ctx, true);
    DeckConfig config;
    config.style.animations = false;
    app = std::make_unique<DeckApp>(make_deck_app(config, Clock::now(), services));
    app->lang = UiLang::English;
    Notification a;
    a.id = 1;
    a.app = "Player ▶";
    a.summary = "Now playing ♫ ★ → ─ ∑";
    a.body = "שלום · مرحبا · Բարեւ · გამარჯობა · Tiếng Việt";
    Notification b;
    b.id = 2;
    b.app = "Home";
    b.summary = "Küche ☀ 21 °C";
    b.body = "Ж ▶ ♫";
    app->notes.live = {a, b};
  };
  // Runs the check before update_fonts may change the fonts, so it judges the frame as it was
  // drawn. There is no draw data until a first frame has been rendered. found is overwritten each
  // time and ends up describing the last frame checked.
  runner.between_frames = [&] {
    if (ImGui::GetDrawData()) {
      fallback.push_back(drew_fallback());
      found = test::find_drawn_text(ImGui::GetDrawData(), "Tiếng Việt").has_value();
    }
    return update_fonts(ImGui::GetCurrentContext(), {});
  };
  runner.frame = [&] {
    app->last_frame_at = Clock::now();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("notifications", nullptr, ImGuiWindowFlags_NoDecoration);
    notifications_page(*app, palette_for_mode(true), Clock::now());
    ImGui::End();
    return 0;
  };
  ASSERT_EQ(run_window(opts, std::move(runner)), 0);
  // Guards back() against an empty vector and makes sure frames after the first were checked.
  ASSERT_GE(fallback.size(), 3u);
  // Only the last entry counts: early frames may show the fallback while characters are still
  // being added to the fonts.
  EXPECT_FALSE(fallback.back()) << "a later frame still drew the fallback glyph";
  EXPECT_TRUE(found);
  const auto shot = test::summarize_png(png);
  ASSERT_TRUE(shot) << "no screenshot at " << png;
  EXPECT_GT(shot->sampled_colours, 3u) << "screenshot looks blank";
}

}  // namespace
}  // namespace vtl
