/*
 * Restores groups of visualizer settings from the defaults, converts slider floats to whole config
 * fields and lays out the cells of the anchor map. The functions keep no state between calls.
 */
#include "viz/viz_settings_model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "viz/viz_anchor.hpp"

namespace vtl {

void apply_cava_look(VizCfg& viz) {
  const VizCfg d = default_viz_cfg();
  viz.style = d.style;
  viz.bars = d.bars;
  viz.height = d.height;
  viz.width = d.width;
  viz.gap = d.gap;
  viz.opacity = d.opacity;
  viz.gain = d.gain;
  viz.mirror = d.mirror;
  viz.peak = d.peak;
  viz.color = d.color;
}

void reset_strip_placement(VizCfg& viz) {
  const VizCfg d = default_viz_cfg();
  viz.anchor = d.anchor;
  viz.offset_x = d.offset_x;
  viz.offset_y = d.offset_y;
  viz.nav_side = d.nav_side;
}

std::int16_t offset_from_slider(float v) {
  // The limit comes before the cast, because casting a floating value outside the target type's
  // range is undefined.
  return static_cast<std::int16_t>(std::clamp(std::round(static_cast<double>(v)), -32768.0, 32767.0));
}

std::uint32_t whole_from_slider(float v, std::uint32_t max) {
  // Works in double because a max of 4294967295 has no exact float value.
  return static_cast<std::uint32_t>(std::clamp(std::round(static_cast<double>(v)), 0.0, static_cast<double>(max)));
}

std::string signed_offset_text(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%+.0f", static_cast<double>(v));
  // "-0" from a value just under zero reads as no offset.
  if (std::string_view(buf) == "-0") return "+0";
  return buf;
}

AnchorCell anchor_cell(int i) {
  const float x = static_cast<float>(i % 3) * 33.0f, y = static_cast<float>(i / 3) * 33.0f;
  const auto [fx, fy] = anchor_fraction(kAnchorIds[i]);
  // The marker moves inside a 24 px square set 3 px into the cell: fx 0 starts it at x + 3, fx 1
  // at x + 13.2, so it ends at x + 27.
  return {x, y, x + 3.0f + (24.0f - 13.8f) * fx, y + 3.0f + (24.0f - 4.8f) * fy};
}

}  // namespace vtl
