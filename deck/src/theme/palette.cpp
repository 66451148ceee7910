#include "theme/palette.hpp"

#include <mutex>
#include <optional>

#include "theme/css.hpp"

namespace vtl {
namespace {

Colour hex(std::uint32_t rgb24, std::uint8_t alpha = 255) {
  return colour_from_rgba(static_cast<std::uint8_t>(rgb24 >> 16), static_cast<std::uint8_t>(rgb24 >> 8),
                          static_cast<std::uint8_t>(rgb24), alpha);
}

}  // namespace

Palette default_dark_palette() {
  Palette p;
  p.bg = hex(0x10141b);
  p.bg2 = hex(0x121820);
  p.card = hex(0x18212c, 240);
  p.well = hex(0x18212c);
  p.ink = hex(0xedf2f8);
  p.strong = hex(0xffffff);
  p.muted = hex(0xacb9ca);
  p.faint = hex(0x8493a7);
  p.line = hex(0x263343);
  p.line_strong = hex(0x344458);
  p.accent = hex(0xa6c8ff);
  p.accent_soft = hex(0x9cc3ff, 30);
  p.good = hex(0xa6c8ff);
  p.warn = hex(0xd7c08a);
  p.bad = hex(0xf0a0a0);
  p.shadow = hex(0x000000, 110);
  p.radius = 0;
  p.dark = true;
  return p;
}

Palette default_light_palette() {
  Palette p;
  p.bg = hex(0xeef1f6);
  p.bg2 = hex(0xe7ebf2);
  p.card = hex(0xffffff);
  p.well = hex(0xf5f7fa);
  p.ink = hex(0x10141b);
  p.strong = hex(0x000000);
  p.muted = hex(0x52627a);
  p.faint = hex(0x6c7c94);
  p.line = hex(0xd3dae5);
  p.line_strong = hex(0xb6c2d2);
  p.accent = hex(0x3b6ea5);
  p.accent_soft = hex(0x3b6ea5, 26);
  p.good = hex(0x2f7d5c);
  p.warn = hex(0x9a6400);
  p.bad = hex(0xb03a3a);
  p.shadow = hex(0x000000, 30);
  p.radius = 0;
  p.dark = false;
  return p;
}

Palette parse_palette(std::string_view css, const Palette& base, bool light) {
  Palette p = base;
  const std::string prefix = light ? "light-" : "";
  struct Var {
    const char* name;
    Colour Palette::*field;
  };
  // "accent" also sets good and is read before "good", so an explicit good wins.
  static constexpr Var kVars[] = {
      {"bg", &Palette::bg},         {"bg2", &Palette::bg2},       {"card", &Palette::card},
      {"well", &Palette::well},     {"ink", &Palette::ink},       {"strong", &Palette::strong},
      {"muted", &Palette::muted},   {"faint", &Palette::faint},   {"line", &Palette::line},
      {"line-strong", &Palette::line_strong},                     {"accent", &Palette::accent},
      {"accent-soft", &Palette::accent_soft},                     {"good", &Palette::good},
      {"warn", &Palette::warn},     {"bad", &Palette::bad},
  };
  for (const Var& v : kVars) {
    auto text = read_css_var(css, prefix + v.name);
    if (!text) continue;
    auto c = parse_css_colour(*text);
    if (!c) continue;
    if (v.field == &Palette::accent_soft) {
      p.accent_soft = colour_from_rgba(c->r, c->g, c->b, 40);
    } else {
      p.*v.field = *c;
      if (v.field == &Palette::accent) p.good = *c;
    }
  }
  p.radius = 0;
  return p;
}

}  // namespace vtl
