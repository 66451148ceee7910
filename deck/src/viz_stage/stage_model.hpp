#pragma once
// The stage's geometry and colours: where the canvas sits in its area, what
// fills it and its grid.
#include <optional>

#include "config/deck_config.hpp"
#include "theme/colour.hpp"
#include "viz/viz_model.hpp"

namespace vtl {

// The canvas: scaled from the area by `stage_scale`, placed by `stage_place`
// and the two offsets, never outside the area.
VizBox stage_canvas(const VizCfg& viz, const VizBox& area);

// `a` moved the fraction t of the way to `b` on all four channels, rounded
// half away from zero.
Colour mix_toward(Colour a, Colour b, float t);

// "black", "accent" (the theme's bg 14 % toward the strip colour) or the
// theme's bg for anything else.
Colour stage_background(std::string_view bg, Colour theme_bg, Colour strip);

struct StageGrid {
  float step;
  Colour colour;
};
// Only while both the stage's and the theme's grid are on.
std::optional<StageGrid> stage_grid(const VizCfg& viz, const ThemeCfg& theme, float canvas_h, Colour strip);

// The strip's margin inside the canvas.
float stage_margin(const VizBox& canvas);

// The visualizer page's stage area for an available width and window height.
struct StageArea {
  float w, h;
};
StageArea stage_area_size(float available_w, float window_h);

}  // namespace vtl
