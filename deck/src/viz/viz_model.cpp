/*
 * Works out what a strip shows without drawing it: band levels are merged into bars, the bars are
 * fitted to the width, and the outcome is a plan of shapes in the caller's pixel coordinates.
 * Shapes carry an ink, and strip_colours gives the matching colours separately. Bar count, gain,
 * opacity and preview size are clamped at the point of use, so a hand-edited setting cannot push
 * them out of range.
 */
#include "viz/viz_model.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/transition.hpp"
#include "util/text.hpp"

namespace vtl {

namespace {
constexpr float kMainAbove = 0.72f;
}

// The channels are multiplied by the alpha, so the result is premultiplied: 200 at alpha 128
// becomes 100.
Colour colour_at_alpha(Colour c, std::uint8_t a) {
  auto ch = [a](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v * (a / 255.0))); };
  return {ch(c.r), ch(c.g), ch(c.b), a};
}

StripColours strip_colours(const VizCfg& viz, Colour fallback) {
  const Colour base = parse_css_colour(trim(viz.color)).value_or(fallback);
  // The cast cuts the fraction: opacity 50 gives 127.5 and so alpha 127.
  const auto alpha =
      static_cast<std::uint8_t>(std::clamp<int>(viz.opacity, 20, 100) / 100.0 * 255.0);
  // Dimming works on the plain channels, before alpha is applied, so both inks end with the same
  // alpha; 200 dims to 170.
  auto dim = [](std::uint8_t v) { return static_cast<std::uint8_t>(v * 0.85 + 0.5); };
  return {colour_at_alpha(base, alpha), colour_at_alpha(Colour{dim(base.r), dim(base.g), dim(base.b), 255}, alpha)};
}

std::pair<int, int> bar_band_range(int k, int count) {
  const int n = static_cast<int>(kBandCount);
  // Integer division shares the bands out without gaps: of 24 bands in 10 bars, bar 1 takes 2 and
  // 3, and bar 2 takes 4 to 6. The lower limit of lo + 1 gives a bar at least one band.
  const int lo = n * k / count;
  const int hi = std::min(std::max(lo + 1, n * (k + 1) / count), n);
  return {lo, hi};
}

BarValues bar_values(const Bands& levels, int bars, int gain) {
  BarValues out;
  out.count = std::clamp(bars, 4, static_cast<int>(kBandCount));
  const float g = static_cast<float>(std::clamp(gain, 50, 200)) / 100.0f;
  for (int k = 0; k < out.count; ++k) {
    const auto [lo, hi] = bar_band_range(k, out.count);
    float v = 0;
    // A NaN level loses this comparison, so the bar's other bands still count.
    for (int i = lo; i < hi; ++i) v = std::max(v, levels[static_cast<std::size_t>(i)]);
    // NaN from outside stays out of the geometry.
    out.v[static_cast<std::size_t>(k)] = std::isnan(v) ? 0.0f : std::clamp(v * g, 0.0f, 1.0f);
  }
  return out;
}

BarRow bar_row(float w, int count, int gap) {
  BarRow row;
  // The eighth of the width keeps wide gaps from eating a narrow strip.
  row.gap = std::min(static_cast<float>(std::min(gap, 8)), w / 8.0f);
  int n = count;
  auto width = [&](int k) { return (w - static_cast<float>(k - 1) * row.gap) / static_cast<float>(k); };
  // Bars are dropped until they are 1.5 px wide or one is left: 40 px with 24 bars and a gap of 2
  // ends at 12 bars, (40 - 22) / 12 = 1.5.
  float bw = width(n);
  while (n >= 2 && bw < 1.5f) bw = width(--n);
  row.count = n;
  row.width = bw;
  return row;
}

namespace {

Ink ink_for(float v) { return v > kMainAbove ? Ink::Main : Ink::Dim; }

void plan_circle(const BarValues& bars, const VizBox& r, VizPlan& plan) {
  const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
  // With the 8 px minimum, spokes can reach past a low box; the painter's clip cuts them.
  const float big_r = std::max(0.5f * std::min(r.w(), r.h()), 8.0f);
  const float r0 = 0.3f * big_r, longest = 0.7f * big_r;
  const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(bars.count);
  for (int k = 0; k < bars.count; ++k) {
    const float v = bars.v[static_cast<std::size_t>(k)];
    const float len = longest * v;
    if (len < 1.0f) continue;
    // Bar 0 points straight up, and the rest follow clockwise because y grows downwards.
    const float angle = static_cast<float>(k) * step - std::numbers::pi_v<float> / 2;
    const float dx = std::cos(angle), dy = std::sin(angle);
    plan.spokes.push_back({cx + r0 * dx, cy + r0 * dy, cx + (r0 + len) * dx, cy + (r0 + len) * dy,
                           std::clamp((r0 + len / 2) * 2 * step, 1.0f, 8.0f), ink_for(v)});
  }
  plan.centre = VizDot{cx, cy, 0.5f * r0};
}

}  // namespace

VizPlan plan_visualizer(const VizCfg& viz, const Bands& levels, const VizBox& r) {
  VizPlan plan;
  // Written as negated tests so that a NaN size is turned away too.
  if (!(r.w() >= 8.0f) || !(r.h() >= 4.0f)) return plan;
  const BarValues bars = bar_values(levels, viz.bars, viz.gain);
  if (viz.style == "circular") {
    plan_circle(bars, r, plan);
    return plan;
  }
  // Comes first so that the bars are painted over it.
  plan.rects.push_back({{r.x0, r.y1 - 1, r.x1, r.y1}, Ink::Baseline});
  const bool wave = viz.style == "wave";
  const bool dots = viz.style == "dots";
  const bool mirrored = viz.mirror && !wave;
  // The 2 px taken off leave room for the base line and one free pixel above the tallest bar.
  const float tallest = mirrored ? std::max(r.h() / 2 - 1, 1.0f) : std::max(r.h() - 2, 1.0f);
  const float yb = r.y1 - 1, ym = (r.y0 + r.y1) / 2;
  const BarRow row = bar_row(r.w(), bars.count, viz.gap);
  if (row.width < 1.0f) return plan;
  const float w = row.width;
  for (int k = 0; k < row.count; ++k) {
    const float v = bars.v[static_cast<std::size_t>(k)];
    const float x = r.x0 + static_cast<float>(k) * (w + row.gap);
    const float h = v * tallest;
    if (wave) {
      // Silent bars add a point as well, since skipping them would make the line jump across the
      // gap.
      plan.wave.push_back({x + w / 2, yb - h});
      continue;
    }
    if (h < 1.0f) continue;
    const Ink ink = ink_for(v);
    if (dots) {
      const float d = std::clamp(w, 1.0f, 8.0f);
      // A strip lower than the dot leaves the limits crossed: their middle.
      const float top = clamp_or_centre(yb - h - d, r.y0, yb - d);
      plan.rects.push_back({{x, top, x + d, top + d}, ink});
      if (mirrored) {
        const float low = std::min(ym + h, yb - d);
        plan.rects.push_back({{x, low, x + d, low + d}, ink});
      }
      continue;
    }
    if (mirrored) {
      const float up = ym - std::round(h);
      plan.rects.push_back({{x, up, x + w, up + h}, ink});
      plan.rects.push_back({{x, ym, x + w, ym + h}, ink});
    } else {
      plan.rects.push_back({{x, yb - h, x + w, yb}, ink});
    }
    if (viz.peak) {
      // Repeats the rounding of the upper half, so the cap lies on that half's top edge.
      const float t = mirrored ? ym - std::round(h) : yb - h;
      plan.rects.push_back({{x, t, x + w, t + 1}, Ink::Main});
      if (mirrored) plan.rects.push_back({{x, ym + h - 1, x + w, ym + h}, Ink::Main});
    }
  }
  // A single point makes no line.
  if (plan.wave.size() < 2) plan.wave.clear();
  return plan;
}

PreviewSize preview_size(const VizCfg& viz, float available_width) {
  const bool circular = viz.style == "circular";
  float w = std::max(static_cast<float>(std::clamp<int>(viz.width, 40, 1000)), 8.0f);
  float h = static_cast<float>(std::clamp<int>(viz.height, 6, 240));
  if (circular) w = h = std::max(w, h);
  w = std::min(w, std::max(available_width - 48.0f, 120.0f));
  h = std::min(h, 240.0f);
  // The limits above can leave the sides unequal, so the square is made again: 300 × 60 with 200
  // px available goes from 300 × 300 to 152 × 240, then to 152 × 152.
  if (circular) w = h = std::max(std::min(w, h), 40.0f);
  return {w, h, std::max(w + 48.0f, 220.0f), h + 40.0f};
}

}  // namespace vtl
