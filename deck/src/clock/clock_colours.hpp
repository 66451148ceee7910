#pragma once
// The two colour operations of the clock face, on premultiplied colours.
#include <cstdint>

#include "theme/colour.hpp"

namespace vtl {

// Each colour channel c·a/255 rounded, alpha a; 255 keeps the colour.
Colour at_alpha(Colour c, std::uint8_t a);
// (A colour "faded by f" is the kit's at_strength.)

}  // namespace vtl
