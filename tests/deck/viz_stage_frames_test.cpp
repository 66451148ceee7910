#define IMGUI_DEFINE_MATH_OPERATORS
// The stage and the strips in whole headless frames: the full-screen stage's
// canvas and pace, Escape over an open control centre, the painted strips
// read back from the draw data.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "app/control_centre.hpp"
#include "app/update.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/draw_readback.hpp"
#include "support/imgui_headless.hpp"
#include "theme/style.hpp"
#include "viz/viz_painter.hpp"
#include "viz_stage/stage_model.hpp"
#include "viz_stage/viz_stage.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;
using test::bounds_of_colour;
using test::vertices_of_colour;

constexpr Colour kStrip = rgb(0x12, 0x34, 0x56);

class StageFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    apply_theme(ui.context(), true);
    f.app.lang = UiLang::English;
    f.app.config.viz.color = "#123456";
    f.app.config.viz.nav = false;
    // Every band full: each bar is drawn, in the main colour.
    f.app.spectrum.bands = std::vector<float>(24, 1.0f);
    f.app.spectrum.bands_at = f.clock.now();
  }
  int frame() {
    int ms = 0;
    ui.frame([&] { ms = update_frame(f.app, f.clock.now()); });
    return ms;
  }
  void press_escape() {
    ui.key(ImGuiKey_Escape, true);
    frame();
    ui.key(ImGuiKey_Escape, false);
    frame();
  }
  Palette palette() { return palette_for_mode(ui.context()); }

  test::ImGuiHeadless ui{test::ImGuiHeadless::ThemedFonts{}};
  AppFixture f;
};

TEST_F(StageFrames, FullScreenCanvasAndPace) {
  f.app.nav.fullscreen_visualizer = true;
  f.app.config.viz.stage_bg = "black";
  f.app.config.viz.stage_scale = 50;
  frame();
  const auto black = bounds_of_colour(ui.draw_data(), im_colour(rgb(0, 0, 0)));
  ASSERT_TRUE(black);
  EXPECT_EQ(black->Min, ImVec2(320, 200));
  EXPECT_EQ(black->Max, ImVec2(960, 600));
  // The strip stays inside the canvas less its margin.
  const auto bars = bounds_of_colour(ui.draw_data(), im_colour(kStrip));
  ASSERT_TRUE(bars);
  EXPECT_GE(bars->Min.x, 320 + 12);
  EXPECT_LE(bars->Max.y, 600 - 12);

  struct Pace {
    std::uint8_t fps;
    int ms;
  } paces[] = {{7, 100}, {30, 33}, {255, 16}};
  for (const Pace& p : paces) {
    f.app.config.viz.fps = p.fps;
    EXPECT_EQ(frame(), p.ms) << int(p.fps);
  }
  f.app.config.viz.enabled = false;
  frame();
  EXPECT_FALSE(bounds_of_colour(ui.draw_data(), im_colour(kStrip))) << "no strip while off";
  EXPECT_TRUE(bounds_of_colour(ui.draw_data(), im_colour(rgb(0, 0, 0)))) << "the canvas stays";
}

TEST_F(StageFrames, EscapeOverTheControlCentre) {
  const auto open_centre_over_the_stage = [&] {
    f.app.nav.fullscreen_visualizer = true;
    set_control_centre_open(f.app, true, f.clock.now());
    for (int i = 0; i < 30; ++i) {
      f.clock.advance(20ms);
      frame();
    }
    ASSERT_TRUE(f.app.cc.open);
  };
  // With the slide, the centre counts as open until it ends: Escape closes
  // only the centre, a second one the stage.
  f.app.config.style.animations = true;
  open_centre_over_the_stage();
  press_escape();
  EXPECT_TRUE(f.app.nav.fullscreen_visualizer);
  for (int i = 0; i < 30; ++i) {
    f.clock.advance(20ms);
    frame();
  }
  EXPECT_FALSE(f.app.cc.open);
  press_escape();
  EXPECT_FALSE(f.app.nav.fullscreen_visualizer);

  // Without it, the same Escape closes the centre and then the stage, in
  // the frame of the press.
  f.app.config.style.animations = false;
  open_centre_over_the_stage();
  ui.key(ImGuiKey_Escape, true);
  frame();
  EXPECT_FALSE(f.app.cc.open);
  EXPECT_FALSE(f.app.nav.fullscreen_visualizer);
  ui.key(ImGuiKey_Escape, false);
  frame();
}

TEST_F(StageFrames, PageChangesCloseTheStage) {
  f.app.nav.page = Page::Visualizer;
  f.app.nav.fullscreen_visualizer = true;
  open_page(f.app, Page::Visualizer, f.clock.now());
  EXPECT_FALSE(f.app.nav.fullscreen_visualizer) << "also when the page stays";
}

TEST_F(StageFrames, TopBarStripEnd) {
  f.app.config.viz.nav = true;
  for (const char* side : {"right", "left", "Right", " right"}) {
    f.app.config.viz.nav_side = side;
    frame();
    const auto bars = bounds_of_colour(ui.draw_data(), im_colour(kStrip));
    ASSERT_TRUE(bars) << side;
    const bool right = std::string_view(side) == "right";
    EXPECT_EQ(bars->Min.x > 640, right) << side;
    EXPECT_FLOAT_EQ(bars->Max.x - bars->Min.x, 148) << side << ": the strip's own width";
  }
}

TEST_F(StageFrames, PainterAndStageReadBack) {
  const Palette p = palette();
  auto draw = [&](const std::function<void()>& body) {
    ui.frame([&] {
      test::begin_fullscreen_window();
      body();
      ImGui::End();
    });
  };
  // 16 bars of 8.3125 px in a 148 × 22 strip, 20 px tall.
  draw([&] { paint_visualizer(f.app, p.line, p.accent, ImRect(100, 100, 248, 122)); });
  auto bars = bounds_of_colour(ui.draw_data(), im_colour(kStrip));
  ASSERT_TRUE(bars);
  EXPECT_FLOAT_EQ(bars->Min.x, 100);
  EXPECT_FLOAT_EQ(bars->Max.x, 248);
  EXPECT_FLOAT_EQ(bars->Min.y, 101);
  EXPECT_FLOAT_EQ(bars->Max.y, 121);
  draw([&] { paint_visualizer(f.app, p.line, p.accent, ImRect(100, 100, 107, 122)); });
  EXPECT_EQ(ui.draw_data()->TotalVtxCount, 0) << "under 8 px wide: nothing";

  // The stage at scale 100 fills its area; the grid only with both flags.
  f.app.config.viz.stage_scale = 100;
  f.app.config.viz.stage_bg = "accent";
  const Colour tinted = mix_toward(p.bg, kStrip, 0.14f);
  const ImU32 grid = im_colour(colour_at_alpha(kStrip, 23));
  draw([&] { draw_viz_stage(ImRect(0, 0, 1000, 544), f.app, p); });
  auto canvas = bounds_of_colour(ui.draw_data(), im_colour(tinted));
  ASSERT_TRUE(canvas);
  EXPECT_EQ(canvas->Min, ImVec2(0, 0));
  EXPECT_EQ(canvas->Max, ImVec2(1000, 544));
  EXPECT_FALSE(vertices_of_colour(ui.draw_data(), grid).empty());
  f.app.config.style.grid = false;
  draw([&] { draw_viz_stage(ImRect(0, 0, 1000, 544), f.app, p); });
  EXPECT_TRUE(vertices_of_colour(ui.draw_data(), grid).empty()) << "the theme's grid off";
}

}  // namespace
}  // namespace vtl
