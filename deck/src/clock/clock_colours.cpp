/*
 * Scales premultiplied channels together with the alpha: red 200 at alpha 128 becomes 100,
 * rounded.
 */
#include "clock/clock_colours.hpp"

#include <cmath>

namespace vtl {

Colour at_alpha(Colour c, std::uint8_t a) {
  if (a == 255) return c;
  auto ch = [a](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v * a / 255.0)); };
  return {ch(c.r), ch(c.g), ch(c.b), a};
}

}  // namespace vtl
