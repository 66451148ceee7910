// The stage's canvas geometry, background and grid, and the settings cards'
// small rules.
#include <gtest/gtest.h>

#include "viz/viz_settings_model.hpp"
#include "viz_stage/stage_model.hpp"

namespace vtl {
namespace {

// The canvas is the scaled area, placed by its anchor and then shifted by a percentage of the free
// space. At scale 70 it is 896 × 560 and leaves 384 × 240 free; centred it starts at 192, 120, and
// an X offset of 50 adds half of 384, giving 384. Circular styles take the shorter side: half of
// 1280 × 800 is 640 × 400, so 400 × 400.
TEST(StageCanvas, PlacesScalesAndClamps) {
  const VizBox window{0, 0, 1280, 800};
  struct Case {
    const char* what;
    int scale;
    const char* place;
    int ox, oy;
    const char* style;
    VizBox area;
    VizBox expect;
  } cases[] = {
      {"scale 100 fills the area wherever placed", 100, "tl", 0, 0, "bars", window, {0, 0, 1280, 800}},
      {"scale 100, br", 100, "br", 0, 0, "bars", window, {0, 0, 1280, 800}},
      {"scale 10 at br", 10, "br", 0, 0, "bars", window, {1152, 720, 1280, 800}},
      {"scale 70, centre", 70, "mc", 0, 0, "bars", window, {192, 120, 1088, 680}},
      {"offset X 50 meets the right edge", 70, "mc", 50, 0, "bars", window, {384, 120, 1280, 680}},
      {"offsets beyond 50 count as 50", 70, "mc", 300, -300, "bars", window, {384, 0, 1280, 560}},
      {"unknown place is bl", 50, "middle", 0, 0, "bars", window, {0, 400, 640, 800}},
      {"scale under 10 acts as 10", 0, "tl", 0, 0, "bars", window, {0, 0, 128, 80}},
      {"circular is square", 50, "tl", 0, 0, "circular", window, {0, 0, 400, 400}},
      {"circular at least 40", 10, "tl", 0, 0, "circular", {0, 0, 200, 100}, {0, 0, 40, 40}},
      {"small area: the canvas is the area", 10, "mc", 0, 0, "circular", {5, 5, 30, 20}, {5, 5, 30, 20}},
      {"minimum 40 × 6", 10, "tl", 0, 0, "bars", {0, 0, 100, 50}, {0, 0, 40, 6}},
  };
  for (const Case& c : cases) {
    VizCfg viz;
    // The settings fields are narrower than the table's int, so a new case must fit them: scale in
    // 0 to 255, offsets in 16 bits.
    viz.stage_scale = static_cast<std::uint8_t>(c.scale);
    viz.stage_place = c.place;
    viz.stage_offset_x = static_cast<std::int16_t>(c.ox);
    viz.stage_offset_y = static_cast<std::int16_t>(c.oy);
    viz.style = c.style;
    const VizBox got = stage_canvas(viz, c.area);
    EXPECT_FLOAT_EQ(got.x0, c.expect.x0) << c.what;
    EXPECT_FLOAT_EQ(got.y0, c.expect.y0) << c.what;
    EXPECT_FLOAT_EQ(got.x1, c.expect.x1) << c.what;
    EXPECT_FLOAT_EQ(got.y1, c.expect.y1) << c.what;
  }
}

TEST(StageCanvas, BackgroundAndGrid) {
  // Both colours have blue 40, so mixing them must leave that channel unchanged.
  const Colour bg = rgb(20, 30, 40), accent = rgb(120, 230, 40);
  EXPECT_EQ(stage_background("theme", bg, accent), bg);
  EXPECT_EQ(stage_background("Black", bg, accent), bg) << "ids are exact";
  EXPECT_EQ(stage_background("black", bg, accent), rgb(0, 0, 0));
  // 14 % toward the strip colour: 20 + 100 × 0.14 = 34, 30 + 28 = 58, 40 + 0.
  EXPECT_EQ(stage_background("accent", bg, accent), rgb(34, 58, 40));
  EXPECT_EQ(mix_toward(rgb(0, 0, 0), rgb(25, 0, 0), 0.14f).r, 4) << "3.5 rounds away from zero";

  VizCfg viz;
  ThemeCfg theme;
  // Both grid flags are on by default, so a grid is expected before either is touched.
  auto grid = stage_grid(viz, theme, 544, accent);
  ASSERT_TRUE(grid);
  EXPECT_FLOAT_EQ(grid->step, 64);
  // Alpha trunc(9 × 2.6) = 23.
  EXPECT_EQ(grid->colour, colour_at_alpha(accent, 23));
  EXPECT_FLOAT_EQ(stage_grid(viz, theme, 100, accent)->step, 16) << "at least 16";
  theme.grid_alpha = 100;
  // 100 × 2.6 would be 260, more than a colour byte holds; the alpha stops at 60.
  EXPECT_EQ(stage_grid(viz, theme, 100, accent)->colour.a, 60);
  theme.grid = false;
  EXPECT_FALSE(stage_grid(viz, theme, 544, accent)) << "the theme's grid off";
  // Turned on again so that the stage's own flag is the only one that can remove the grid in the
  // next check.
  theme.grid = true;
  viz.stage_grid = false;
  EXPECT_FALSE(stage_grid(viz, theme, 544, accent));

  // The margin grows with the canvas but stays small: 4 px at a height of 50, 12 at 400 and 16 at
  // 800.
  EXPECT_FLOAT_EQ(stage_margin({0, 0, 100, 50}), 4);
  EXPECT_FLOAT_EQ(stage_margin({0, 0, 1000, 400}), 12);
  EXPECT_FLOAT_EQ(stage_margin({0, 0, 1280, 800}), 16);
}

// With 1000 px to fill, a tall window gives a height of 560 and one 500 high only 310. A width of
// 200 is raised to 280, even though that is more than is available, and a window 300 high still
// gets a stage of 240.
TEST(StageArea, PageSizes) {
  struct Case {
    float avail, window_h, w, h;
  } cases[] = {{1000, 800, 1000, 560}, {1000, 500, 1000, 310}, {200, 800, 280, 220}, {1000, 300, 1000, 240}};
  for (const Case& c : cases) {
    const StageArea a = stage_area_size(c.avail, c.window_h);
    EXPECT_FLOAT_EQ(a.w, c.w);
    EXPECT_FLOAT_EQ(a.h, c.h) << c.avail << " " << c.window_h;
  }
}

TEST(VizSettingsRules, OffsetsAndMap) {
  EXPECT_EQ(signed_offset_text(0), "+0");
  EXPECT_EQ(signed_offset_text(25), "+25");
  EXPECT_EQ(signed_offset_text(-40), "-40");
  // A small negative value rounds to zero and must read as plus zero, never as minus zero.
  EXPECT_EQ(signed_offset_text(-0.2f), "+0");
  // Halves round away from zero on both sides, so the slider behaves the same to the left and to
  // the right.
  EXPECT_EQ(offset_from_slider(2.5f), 3);
  EXPECT_EQ(offset_from_slider(-2.5f), -3);
  // The offset is stored in 16 signed bits; a larger value stops at the limit instead of wrapping
  // round.
  EXPECT_EQ(offset_from_slider(1e6f), 32767);
  EXPECT_EQ(whole_from_slider(2.5f, 255), 3u) << "gap 2.5 stores 3";
  EXPECT_EQ(whole_from_slider(300, 255), 255u);
  EXPECT_EQ(whole_from_slider(-3, 255), 0u);

  // Cells 33 px apart; the marker shows where the strip would sit.
  const AnchorCell tl = anchor_cell(0), mc = anchor_cell(4), br = anchor_cell(8);
  // Cells are numbered row by row, three to a row, so 4 is column 1, row 1 and 8 is column 2, row
  // 2. The marker starts 3 px inside its cell, then moves by the free space: nothing at the left
  // or top, 5.1 to the horizontal centre, 19.2 to the bottom.
  EXPECT_FLOAT_EQ(tl.marker_x, 3);
  EXPECT_FLOAT_EQ(tl.marker_y, 3);
  EXPECT_FLOAT_EQ(mc.x, 33);
  EXPECT_FLOAT_EQ(mc.marker_x, 33 + 3 + 5.1f);
  EXPECT_FLOAT_EQ(br.y, 66);
  EXPECT_FLOAT_EQ(br.marker_y, 66 + 3 + 19.2f);
}

TEST(VizSettingsRules, CavaLookAndPlacementReset) {
  VizCfg viz;
  viz.style = "circular";
  viz.bars = 24;
  viz.mirror = viz.peak = true;
  viz.color = "#ff0000";
  viz.width = 500;
  viz.gain = 180;
  viz.nav = viz.media = false;
  viz.stage_scale = 30;
  viz.fps = 45;
  viz.anchor = "tr";
  viz.offset_x = 300;
  viz.nav_side = "right";
  VizCfg cava = viz;
  apply_cava_look(cava);
  // Starts from the changed settings and puts back only what the look may touch. Comparing whole
  // structs then also proves that the rest, such as fps, the anchor and the switched-off sources,
  // was left alone.
  VizCfg expect = viz;
  const VizCfg d;
  expect.style = d.style;
  expect.bars = d.bars;
  expect.mirror = expect.peak = false;
  expect.color.clear();
  expect.width = d.width;
  expect.gain = d.gain;
  EXPECT_EQ(cava, expect) << "only the look's ten fields change";

  // Starts again from the original settings, not from the result of the look, so the two functions
  // are tested apart.
  VizCfg placed = viz;
  reset_strip_placement(placed);
  expect = viz;
  expect.anchor = "bl";
  expect.offset_x = 0;
  expect.nav_side = "left";
  EXPECT_EQ(placed, expect) << "fps stays 45";
}

}  // namespace
}  // namespace vtl
