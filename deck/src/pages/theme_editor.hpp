#pragma once
// The colour editor of one mode: a swatch per palette colour, read from the
// theme sheet and written back into it as a "#rrggbb" variable.
#include <span>
#include <string>
#include <string_view>

#include "app/pages.hpp"
#include "i18n/tr.hpp"
#include "theme/colour.hpp"

namespace vtl {

struct ThemeCfg;
struct Palette;

struct PaletteVar {
  std::string_view name;  // the variable without "--"
  TextPair label;
};

// The fifteen colours parse_palette reads, in editor order.
std::span<const PaletteVar> palette_vars();

// The sheet key of a variable in a mode: "bg" (prefix empty, the dark mode)
// or "light-bg" (prefix "light").
std::string colour_css_key(std::string_view prefix, std::string_view var);

// The colour the swatch shows: the mode's own variable; in the dark mode a
// missing one falls back to the light variable; anything unreadable shows
// `ink`.
Colour editor_colour(std::string_view css, std::string_view prefix, std::string_view var, Colour ink);

// A picked colour always goes to the mode's own key, alpha dropped.
void set_editor_colour(std::string& css, std::string_view prefix, std::string_view var, Colour colour);

// Draws the editor of one mode (prefix "" dark, "light") in a row that
// wraps; true when a colour was picked in this frame. `p` is the palette the
// page is drawn with, whichever mode is edited.
bool show_colour_editor(const Palette& p, ThemeCfg& theme, std::string_view prefix, UiLang lang);

}  // namespace vtl
