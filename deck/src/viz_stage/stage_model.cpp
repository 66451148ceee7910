/*
 * Computes the stage's canvas, margin, background and grid from the settings, without drawing
 * anything. The canvas comes first, since the margin and the grid step depend on its size;
 * stage_area_size supplies the area that the visualizer page places the canvas in.
 */
#include "viz_stage/stage_model.hpp"

#include <algorithm>
#include <cmath>

#include "viz/viz_anchor.hpp"

namespace vtl {

VizBox stage_canvas(const VizCfg& viz, const VizBox& area) {
  const float w_area = area.w(), h_area = area.h();
  const float s = static_cast<float>(std::clamp<int>(viz.stage_scale, 10, 100)) / 100.0f;
  float w, h;
  if (viz.style == "circular") {
    // This style gets a square from the shorter side: an 800 × 400 area at scale 50 gives 200 ×
    // 200, while the other styles get 400 × 200.
    w = h = std::max(std::min(w_area, h_area) * s, 40.0f);
  } else {
    w = std::max(w_area * s, 40.0f);
    h = std::max(h_area * s, 6.0f);
  }
  // The area's size wins over the minimums above: in an area 30 px wide the canvas is 30 px, not
  // 40.
  w = std::max(std::min(w, w_area), 1.0f);
  h = std::max(std::min(h, h_area), 1.0f);
  const auto [fx, fy] = anchor_fraction(viz.stage_place);
  // Offsets are percentages of the area: 10 on a width of 800 shifts the canvas by 80 px, unless
  // the clamp below stops it at the edge.
  const float ox = static_cast<float>(std::clamp<int>(viz.stage_offset_x, -50, 50));
  const float oy = static_cast<float>(std::clamp<int>(viz.stage_offset_y, -50, 50));
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires.
  const float left = std::clamp(area.x0 + fx * (w_area - w) + ox * w_area / 100.0f, area.x0,
                                std::max(area.x1 - w, area.x0));
  const float top = std::clamp(area.y0 + fy * (h_area - h) + oy * h_area / 100.0f, area.y0,
                               std::max(area.y1 - h, area.y0));
  return {left, top, left + w, top + h};
}

Colour mix_toward(Colour a, Colour b, float t) {
  auto ch = [t](std::uint8_t x, std::uint8_t y) {
    const double v = std::round(x + (static_cast<double>(y) - x) * t);
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
  };
  return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

Colour stage_background(std::string_view bg, Colour theme_bg, Colour strip) {
  if (bg == "accent") return mix_toward(theme_bg, strip, 0.14f);
  if (bg == "black") return rgb(0, 0, 0);
  return theme_bg;
}

std::optional<StageGrid> stage_grid(const VizCfg& viz, const ThemeCfg& theme, float canvas_h, Colour strip) {
  if (!viz.stage_grid || !theme.grid) return std::nullopt;
  // The step grows with the canvas: a grid_step of 20 becomes 40 px at a height of 544. The floor
  // of 16 keeps the lines from crowding and the step above zero.
  const float step = std::max(canvas_h / 272.0f * theme.grid_step, 16.0f);
  const auto a = static_cast<std::uint8_t>(std::clamp(theme.grid_alpha * 2.6f, 8.0f, 60.0f));
  return StageGrid{step, colour_at_alpha(strip, a)};
}

float stage_margin(const VizBox& canvas) { return std::clamp(std::min(canvas.w(), canvas.h()) * 0.03f, 4.0f, 16.0f); }

StageArea stage_area_size(float available_w, float window_h) {
  const float w = std::max(available_w, 280.0f);
  // For width 1000 and window height 600, 0.56 of the width is 560 but the window allows 410, so
  // the result is 410. The result is at least 220, even in a low window.
  return {w, std::max(std::min(0.56f * w, std::max(window_h - 190.0f, 240.0f)), 220.0f)};
}

}  // namespace vtl
