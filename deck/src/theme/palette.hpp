#pragma once
// The dark and light palettes built from a theme's CSS variables, and the
// process-wide slots that hold the installed palettes and theme settings.
#include <string_view>

#include "theme/colour.hpp"

namespace vtl {

struct ThemeCfg;

struct Palette {
  Colour bg;           // page (panel) background
  Colour bg2;          // window background
  Colour card;         // idle controls
  Colour well;         // hovered/pressed/open controls, text fields
  Colour ink;          // text
  Colour strong;       // foreground of hovered/pressed/open controls
  Colour muted;        // foreground of non-interactive elements
  Colour faint;
  Colour line;         // outlines of idle controls
  Colour line_strong;  // outlines of active controls, window outline
  Colour accent;       // selection, links
  Colour accent_soft;  // translucent accent tint
  Colour good;
  Colour warn;
  Colour bad;
  Colour shadow;  // never read from CSS
  float radius = 0;
  bool dark = true;
  friend bool operator==(const Palette&, const Palette&) = default;
};

Palette default_dark_palette();
Palette default_light_palette();

// `base` with every colour variable of the mode that `css` sets replaced
// ("bg" for dark, "light-bg" for light). Radius always ends up 0.
Palette parse_palette(std::string_view css, const Palette& base, bool light);

// Builds both palettes from theme.css and stores them and a copy of the
// theme in the slots. The toolkit is not touched: apply_theme does that.
void install_theme(const ThemeCfg& theme);

// The installed theme settings, or the defaults before any install.
ThemeCfg current_theme();

// The installed palette of a mode, or that mode's default palette.
Palette palette_for_mode(bool dark);

}  // namespace vtl
