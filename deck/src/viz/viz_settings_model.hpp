#pragma once
// Decisions of the visualizer's settings cards, kept apart from drawing.
#include <cstdint>
#include <string>

#include "config/deck_config.hpp"

namespace vtl {

// "cava look": the strip's look fields back at their defaults; the places,
// the sources and the stage stay.
void apply_cava_look(VizCfg& viz);

// "reset placement": anchor "bl", no offsets, the top bar's left end; the
// frame rate stays.
void reset_strip_placement(VizCfg& viz);

// A slider's float as an i16 offset, rounded half away from zero.
std::int16_t offset_from_slider(float v);
// A slider's float as a whole field of 0..max, rounded half away from zero.
std::uint32_t whole_from_slider(float v, std::uint32_t max);

// The offset's text with its sign always shown: "+0", "+25", "-40".
std::string signed_offset_text(float v);

// The nine anchor ids, row by row from the top left.
inline constexpr const char* kAnchorIds[9] = {"tl", "tc", "tr", "ml", "mc", "mr", "bl", "bc", "br"};

// The anchor map's cell `i` (0..8) of a 96 px map: its top-left corner and
// where its 13.8 × 4.8 marker starts, relative to the map's corner.
struct AnchorCell {
  float x, y;                // the 30 × 30 cell
  float marker_x, marker_y;  // the marker's top-left
};
AnchorCell anchor_cell(int i);

}  // namespace vtl
