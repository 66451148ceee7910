#pragma once
// The palettes and the theme's metrics mapped onto the toolkit's style, one
// for dark and one for light mode.
#include <imgui.h>

#include "theme/fonts.hpp"
#include "theme/palette.hpp"

namespace vtl {

// The toolkit blends straight alpha; our colours are premultiplied.
ImU32 im_colour(Colour c);
ImVec4 im_colour_vec(Colour c);
// Back from the toolkit's straight-alpha form (rounded premultiply).
Colour colour_from_im(ImU32 c);

// The sizes of the five text styles, in logical px.
struct TextStyles {
  float heading = 30.0f;
  float body = 16.0f;
  float button = 15.0f;
  float small = 13.0f;
  float monospace = 13.5f;  // monospace family; the others proportional
};

// What the toolkit's style has no field for.
struct StyleExtras {
  bool dark = true;
  Colour panel_fill;  // page background
  Colour link;
  Colour warn_text;
  Colour error_text;
  ImVec2 button_padding{18.0f, 10.0f};  // space between a button's edge and its text
  float min_control_height = 42.0f;     // minimum width keeps the stock value
  float slider_width = 220.0f;
  TextStyles text;
  float text_scale = 1.0f;  // the font factor the text styles were scaled by
};

struct VisualStyle {
  ImGuiStyle style;
  StyleExtras extras;
};

// The visual style of one mode: stock dark or light, recoloured from `p`.
VisualStyle visuals_from_palette(const Palette& p);

// Spacing, control heights and the text styles for density factor `d` and
// font factor `f`.
void scale_style_metrics(VisualStyle& vs, float density, float font);

// Density and font factors of a theme: density clamped to 0.65..1.9 (× 0.82
// when compact), font scale clamped to 0.75..1.8.
float theme_density_factor(float density, bool compact);
float theme_font_factor(float font_scale);

// Pushes the installed palettes (or the defaults) and the current theme's
// metrics into the toolkit and selects dark or light mode.
void apply_theme(ImGuiContext* ctx, bool dark);

// The palette of the mode the toolkit currently draws in.
Palette palette_for_mode(ImGuiContext* ctx);

// The styles apply_theme last wrote for the context (stock dark ones before).
const VisualStyle& applied_style(ImGuiContext* ctx, bool dark);
bool applied_dark(ImGuiContext* ctx);

// Drops what apply_theme kept for a context that is being destroyed.
void forget_theme_styles(ImGuiContext* ctx);

// The font raster the applied text styles want at an interface zoom; hand it
// to update_fonts between frames.
FontRaster wanted_font_raster(ImGuiContext* ctx, float zoom);

}  // namespace vtl
