#pragma once
// Where a box sits inside an area, by a two-letter placement code shared
// by the visualizer strip, the clock face's overlays and the stage.
#include <string_view>
#include <utility>

namespace vtl {

// Row then column: "tl", "tc", "tr", "ml", "mc", "mr", "bl", "bc", "br",
// white space around ignored, case kept. Gives the box's place as fractions
// of the free room (0 left/top .. 1 right/bottom); anything else is "bl".
std::pair<float, float> anchor_fraction(std::string_view code);

}  // namespace vtl
