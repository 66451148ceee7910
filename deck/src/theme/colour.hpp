#pragma once
// The colour every painter works with: 8-bit RGBA with premultiplied alpha
// (each colour byte already multiplied by alpha/255), and the CSS colour
// notations that settings, themes and addons write colours in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vtl {

struct Colour {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend constexpr bool operator==(const Colour&, const Colour&) = default;
};

// Premultiplies a straight-alpha colour; alpha 0 gives all zero bytes,
// alpha 255 keeps the channels, other alphas round halves up.
constexpr Colour colour_from_rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  if (a == 0) return {};
  if (a == 255) return {r, g, b, 255};
  auto mul = [a](std::uint8_t c) {
    unsigned x = unsigned(c) * a;
    return static_cast<std::uint8_t>((x + ((x + 128) >> 8) + 128) >> 8);
  };
  return {mul(r), mul(g), mul(b), a};
}

constexpr Colour rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, 255}; }

// "#rgb", "#rgba", "#rrggbb", "#rrggbbaa", or a functional form such as
// "rgb(255 0 0 / 50%)" / "rgba(255,0,0,.5)" (the word before "(" is not
// looked at). Trailing ';' are ignored. Anything else: nothing.
std::optional<Colour> parse_css_colour(std::string_view value);

// One red/green/blue component of the functional form: "0".."255" or a
// percentage, clamped and rounded.
std::optional<std::uint8_t> parse_rgb_component(std::string_view token);

// `top` painted over `under`, both premultiplied.
Colour blend_over(Colour top, Colour under);

// Relative luminance (0..1) of an opaque colour, and the contrast ratio of
// two (1..21) as accessibility guidelines define them.
float relative_luminance(Colour c);
float contrast_ratio(Colour a, Colour b);

// "#rrggbb" of the stored (premultiplied) bytes, lowercase; alpha dropped.
std::string colour_hex(Colour c);

}  // namespace vtl
