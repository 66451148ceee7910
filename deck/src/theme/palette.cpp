/*
 * Turns a theme's CSS into the dark and light palettes and holds the installed theme for the whole
 * process. Installing parses the sheet twice, each time over that mode's default palette, and
 * stores both results beside the theme itself. Readers get copies, or the defaults while nothing
 * has been installed, so they never hold a lock while using a palette.
 */
#include "theme/palette.hpp"

#include <iterator>
#include <mutex>
#include <optional>

#include "config/deck_config.hpp"
#include "theme/css.hpp"

namespace vtl {
namespace {

// Each cast keeps the low eight bits after the shift: 0x18212c gives red 0x18, green 0x21 and blue
// 0x2c.
Colour hex(std::uint32_t rgb24, std::uint8_t alpha = 255) {
  return colour_from_rgba(static_cast<std::uint8_t>(rgb24 >> 16), static_cast<std::uint8_t>(rgb24 >> 8),
                          static_cast<std::uint8_t>(rgb24), alpha);
}

// Ties a CSS variable to the palette field it fills, so one loop can serve both parsing and
// building the defaults.
struct ColourVar {
  const char* css_name;  // nullptr: not read from CSS
  Colour Palette::*field;
};

// Palette fields in declaration order. "accent" is read before "good", so an
// explicit good wins over the copy that accent makes.
constexpr ColourVar kColourVars[] = {
    {"bg", &Palette::bg},         {"bg2", &Palette::bg2},       {"card", &Palette::card},
    {"well", &Palette::well},     {"ink", &Palette::ink},       {"strong", &Palette::strong},
    {"muted", &Palette::muted},   {"faint", &Palette::faint},   {"line", &Palette::line},
    {"line-strong", &Palette::line_strong},                     {"accent", &Palette::accent},
    {"accent-soft", &Palette::accent_soft},                     {"good", &Palette::good},
    {"warn", &Palette::warn},     {"bad", &Palette::bad},       {nullptr, &Palette::shadow},
};

// Each slot has its own lock and none is held while taking another.
template <class T>
struct Slot {
  std::mutex mutex;
  std::optional<T> value;
  void store(T v) {
    std::lock_guard lock(mutex);
    value = std::move(v);
  }
  // Returns a copy made under the lock; a later store cannot change what the caller holds.
  std::optional<T> load() {
    std::lock_guard lock(mutex);
    return value;
  }
};

Slot<Palette>& dark_slot() {
  static Slot<Palette> slot;
  return slot;
}
Slot<Palette>& light_slot() {
  static Slot<Palette> slot;
  return slot;
}
Slot<ThemeCfg>& theme_slot() {
  static Slot<ThemeCfg> slot;
  return slot;
}

// Colours are paired with kColourVars by index only, so the lists in both default palettes must
// follow that table's order, shadow included.
Palette make_palette(const Colour (&colours)[std::size(kColourVars)], bool dark) {
  Palette p;
  for (size_t i = 0; i < std::size(kColourVars); ++i) p.*kColourVars[i].field = colours[i];
  p.radius = 0;
  p.dark = dark;
  return p;
}

}  // namespace

Palette default_dark_palette() {
  return make_palette({hex(0x10141b), hex(0x121820), hex(0x18212c, 240), hex(0x18212c), hex(0xedf2f8),
                       hex(0xffffff), hex(0xacb9ca), hex(0x8493a7), hex(0x263343), hex(0x344458),
                       hex(0xa6c8ff), hex(0x9cc3ff, 30), hex(0xa6c8ff), hex(0xd7c08a), hex(0xf0a0a0),
                       hex(0x000000, 110)},
                      true);
}

Palette default_light_palette() {
  return make_palette({hex(0xeef1f6), hex(0xe7ebf2), hex(0xffffff), hex(0xf5f7fa), hex(0x10141b),
                       hex(0x000000), hex(0x52627a), hex(0x6c7c94), hex(0xd3dae5), hex(0xb6c2d2),
                       hex(0x3b6ea5), hex(0x3b6ea5, 26), hex(0x2f7d5c), hex(0x9a6400), hex(0xb03a3a),
                       hex(0x000000, 30)},
                      false);
}

Palette parse_palette(std::string_view css, const Palette& base, bool light) {
  Palette p = base;
  // The light palette reads only prefixed names such as "light-accent". A sheet without them keeps
  // the light defaults and does not borrow its dark colours.
  const std::string prefix = light ? "light-" : "";
  for (const ColourVar& v : kColourVars) {
    if (!v.css_name) continue;
    auto text = read_css_var(css, prefix + v.css_name);
    if (!text) continue;
    auto c = parse_css_colour(*text);
    // A missing or unparsable value leaves the field as it was: the base colour, or for good the
    // copy made from accent.
    if (!c) continue;
    if (v.field == &Palette::accent_soft) {
      // Only red, green and blue come from the sheet; the alpha is fixed, so "#74c7ec" is stored
      // with alpha 40.
      p.accent_soft = colour_from_rgba(c->r, c->g, c->b, 40);
    } else {
      p.*v.field = *c;
      if (v.field == &Palette::accent) p.good = *c;
    }
  }
  // Reset whatever the base or the sheet's own radius variable says.
  p.radius = 0;
  return p;
}

void install_theme(const ThemeCfg& theme) {
  // Both modes are parsed up front, so switching between dark and light later needs no parsing,
  // and no lock is held meanwhile.
  Palette dark = parse_palette(theme.css, default_dark_palette(), false);
  Palette light = parse_palette(theme.css, default_light_palette(), true);
  dark_slot().store(dark);
  light_slot().store(light);
  theme_slot().store(theme);
}

ThemeCfg current_theme() {
  // Moving is fine here because t is already this call's own copy; the slot keeps its value.
  if (auto t = theme_slot().load()) return std::move(*t);
  return default_theme_cfg();
}

Palette palette_for_mode(bool dark) {
  if (auto p = (dark ? dark_slot() : light_slot()).load()) return *p;
  return dark ? default_dark_palette() : default_light_palette();
}

}  // namespace vtl
