// The visualizer painter's plan: bands per bar, gain, colours, the bar row's
// geometry per style, and the preview's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "viz/viz_model.hpp"

namespace vtl {
namespace {

Bands ramp() {
  Bands b;
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<float>(i) / 100.0f;
  return b;
}

Bands filled(float v) {
  Bands b;
  b.fill(v);
  return b;
}

std::vector<VizRect> of_ink(const VizPlan& plan, Ink ink) {
  std::vector<VizRect> out;
  for (const VizRect& r : plan.rects)
    if (r.ink == ink) out.push_back(r);
  return out;
}

TEST(VizBars, BandsPerBar) {
  // 16 bars: alternately one and two bands.
  const int expect16[][2] = {{0, 1}, {1, 3}, {3, 4}, {4, 6}, {6, 7}, {7, 9}, {9, 10}, {10, 12},
                             {12, 13}, {13, 15}, {15, 16}, {16, 18}, {18, 19}, {19, 21}, {21, 22}, {22, 24}};
  for (int k = 0; k < 16; ++k) EXPECT_EQ(bar_band_range(k, 16), std::make_pair(expect16[k][0], expect16[k][1])) << k;
  for (int k = 0; k < 24; ++k) EXPECT_EQ(bar_band_range(k, 24), std::make_pair(k, k + 1));
  for (int k = 0; k < 4; ++k) EXPECT_EQ(bar_band_range(k, 4), std::make_pair(6 * k, 6 * k + 6));

  // A bar takes its bands' largest value.
  const BarValues v = bar_values(ramp(), 16, 100);
  EXPECT_EQ(v.count, 16);
  EXPECT_FLOAT_EQ(v.v[1], 0.02f);
  EXPECT_FLOAT_EQ(v.v[15], 0.23f);
  EXPECT_EQ(bar_values(ramp(), 2, 100).count, 4) << "bars clamp to 4..24";
  EXPECT_EQ(bar_values(ramp(), 200, 100).count, 24);
}

TEST(VizBars, GainAndClipping) {
  struct Case {
    int gain;
    float in, out;
  } cases[] = {{0, 0.8f, 0.4f}, {50, 0.8f, 0.4f}, {100, 0.8f, 0.8f}, {200, 0.3f, 0.6f}, {200, 0.8f, 1.0f},
               {255, 0.6f, 1.0f}, {100, -0.5f, 0.0f}, {100, NAN, 0.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(bar_values(filled(c.in), 24, c.gain).v[0], c.out) << c.gain << " " << c.in;
}

TEST(VizColours, MainAboveSeventyTwoHundredths) {
  VizCfg viz;
  viz.style = "bars";
  viz.bars = 24;
  Bands b = filled(0);
  b[0] = 0.72f;
  b[1] = 0.73f;
  const VizPlan plan = plan_visualizer(viz, b, {0, 0, 240, 40});
  ASSERT_EQ(plan.rects.size(), 3u);
  EXPECT_EQ(plan.rects[1].ink, Ink::Dim);
  EXPECT_EQ(plan.rects[2].ink, Ink::Main);

  // Colours: the bar colour at trunc(opacity × 2.55); dim channels × 0.85.
  viz.color = " #c86432 ";
  viz.opacity = 50;
  StripColours c = strip_colours(viz, rgb(1, 2, 3));
  EXPECT_EQ(c.main, (Colour{100, 50, 25, 127}));
  EXPECT_EQ(c.dim, (Colour{85, 42, 21, 127}));
  viz.color = "nonsense";
  viz.opacity = 5;  // acts as 20
  c = strip_colours(viz, rgb(200, 100, 50));
  EXPECT_EQ(c.main.a, 51);
  EXPECT_EQ(c.main, colour_at_alpha(rgb(200, 100, 50), 51));
}

TEST(VizRow, WidthsGapsAndDroppedBars) {
  BarRow row = bar_row(148, 16, 1);
  EXPECT_EQ(row.count, 16);
  EXPECT_FLOAT_EQ(row.width, 8.3125f);
  EXPECT_FLOAT_EQ(row.gap, 1.0f);
  // Narrow: the gap shrinks to W/8, bars drop until each is 1.5 px wide.
  row = bar_row(40, 24, 8);
  EXPECT_FLOAT_EQ(row.gap, 5.0f);
  EXPECT_GE(row.width, 1.5f);
  EXPECT_EQ(row.count, 6);
  EXPECT_LT((40 - 6 * row.gap) / 7, 1.5f) << "one more bar would be too thin";
  EXPECT_FLOAT_EQ(bar_row(40, 24, 200).gap, 5.0f) << "gap at most 8, then W/8";
}

TEST(VizPlan, StripGeometry) {
  VizCfg viz;  // 16 bars, gap 1, bars style
  const VizPlan plan = plan_visualizer(viz, filled(1.0f), {10, 100, 158, 122});
  const auto bars = of_ink(plan, Ink::Main);
  ASSERT_EQ(bars.size(), 16u);
  for (const VizRect& r : bars) {
    EXPECT_FLOAT_EQ(r.box.w(), 8.3125f);
    EXPECT_FLOAT_EQ(r.box.h(), 20.0f) << "at most H − 2";
    EXPECT_FLOAT_EQ(r.box.y1, 121.0f) << "standing on the baseline";
  }
  EXPECT_FLOAT_EQ(bars[1].box.x0, 10 + 9.3125f);
  const auto base = of_ink(plan, Ink::Baseline);
  ASSERT_EQ(base.size(), 1u);
  EXPECT_FLOAT_EQ(base[0].box.y0, 121.0f);
  EXPECT_FLOAT_EQ(base[0].box.w(), 148.0f);
}

TEST(VizPlan, MirrorPeaksAndWave) {
  VizCfg viz;
  viz.bars = 4;
  viz.mirror = true;
  viz.peak = true;
  const VizPlan plan = plan_visualizer(viz, filled(0.5f), {0, 0, 100, 22});
  // Per bar: two halves and two peak lines after the baseline.
  ASSERT_EQ(plan.rects.size(), 1u + 4 * 4);
  const VizRect up = plan.rects[1], down = plan.rects[2], cap = plan.rects[3], foot = plan.rects[4];
  EXPECT_FLOAT_EQ(up.box.y0, 6.0f);
  EXPECT_FLOAT_EQ(up.box.y1, 11.0f);
  EXPECT_FLOAT_EQ(down.box.y0, 11.0f);
  EXPECT_FLOAT_EQ(down.box.y1, 16.0f);
  EXPECT_FLOAT_EQ(cap.box.y0, 6.0f);
  EXPECT_FLOAT_EQ(cap.box.h(), 1.0f);
  EXPECT_FLOAT_EQ(foot.box.y0, 15.0f);
  EXPECT_EQ(cap.ink, Ink::Main);

  // The wave ignores mirror and peak: one point per bar from the baseline.
  viz.style = "wave";
  const VizPlan wave = plan_visualizer(viz, filled(0.5f), {0, 0, 100, 22});
  ASSERT_EQ(wave.wave.size(), 4u);
  EXPECT_FLOAT_EQ(wave.wave[0][1], 21.0f - 10.0f);
  EXPECT_EQ(wave.rects.size(), 1u) << "baseline only";
  // Silence: the wave lies on the baseline.
  for (const auto& pt : plan_visualizer(viz, filled(0), {0, 0, 100, 22}).wave) EXPECT_FLOAT_EQ(pt[1], 21.0f);
}

TEST(VizPlan, StylesAndLimits) {
  VizCfg viz;
  const VizBox box{0, 0, 148, 22};
  // Unknown style texts are bars.
  for (const char* style : {"Bars", "", "bars ", "circle"}) {
    viz.style = style;
    EXPECT_EQ(of_ink(plan_visualizer(viz, filled(1), box), Ink::Main).size(), 16u) << style;
  }
  viz.style = "bars";
  // Silence: bars and dots show only the baseline.
  EXPECT_EQ(plan_visualizer(viz, filled(0), box).rects.size(), 1u);
  // Under 8 × 4, or inverted: nothing at all.
  for (const VizBox& b : {VizBox{0, 0, 7.9f, 22}, VizBox{0, 0, 148, 3.9f}, VizBox{10, 10, 0, 0}})
    EXPECT_TRUE(plan_visualizer(viz, filled(1), b).rects.empty());

  // Dots: squares of clamp(w, 1, 8) under the bar's height; in a strip lower
  // than the dot plus 1 px they sit in the middle of the crossed limits.
  viz.style = "dots";
  const auto dots = of_ink(plan_visualizer(viz, filled(1), box), Ink::Main);
  ASSERT_EQ(dots.size(), 16u);
  EXPECT_FLOAT_EQ(dots[0].box.w(), 8.0f);
  EXPECT_FLOAT_EQ(dots[0].box.y0, 0.0f);
  const auto low = of_ink(plan_visualizer(viz, filled(1), {0, 0, 148, 6}), Ink::Main);
  ASSERT_FALSE(low.empty());
  EXPECT_FLOAT_EQ(low[0].box.y0, (0.0f + (5.0f - 8.0f)) / 2);

  // Circular: spokes from 0.3 R, bar 0 straight up, then the centre dot.
  viz.style = "circular";
  viz.bars = 4;
  const VizPlan circle = plan_visualizer(viz, filled(1), {0, 0, 100, 60});
  ASSERT_EQ(circle.spokes.size(), 4u);
  EXPECT_TRUE(circle.rects.empty()) << "no baseline";
  EXPECT_NEAR(circle.spokes[0].x0, 50.0f, 1e-4);
  EXPECT_NEAR(circle.spokes[0].y0, 30.0f - 9.0f, 1e-4);
  EXPECT_NEAR(circle.spokes[0].y1, 30.0f - 30.0f, 1e-4);
  EXPECT_NEAR(circle.spokes[1].x1, 80.0f, 1e-4) << "clockwise";
  ASSERT_TRUE(circle.centre);
  EXPECT_FLOAT_EQ(circle.centre->r, 4.5f);
  const VizPlan quiet = plan_visualizer(viz, filled(0), {0, 0, 100, 60});
  EXPECT_TRUE(quiet.spokes.empty());
  EXPECT_TRUE(quiet.centre) << "silence keeps the centre dot";
}

TEST(VizPreview, Sizes) {
  VizCfg viz;
  PreviewSize s = preview_size(viz, 1000);
  EXPECT_FLOAT_EQ(s.w, 148);
  EXPECT_FLOAT_EQ(s.h, 22);
  EXPECT_FLOAT_EQ(s.area_w, 220);
  EXPECT_FLOAT_EQ(s.area_h, 62);
  viz.width = 1000;
  EXPECT_FLOAT_EQ(preview_size(viz, 500).w, 452) << "the available width less 48";
  EXPECT_FLOAT_EQ(preview_size(viz, 50).w, 120) << "but at least 120";
  viz.style = "circular";
  viz.width = 40;
  viz.height = 6;
  s = preview_size(viz, 1000);
  EXPECT_FLOAT_EQ(s.w, 40);
  EXPECT_FLOAT_EQ(s.h, 40);
}

}  // namespace
}  // namespace vtl
