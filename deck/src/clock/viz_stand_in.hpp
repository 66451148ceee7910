#pragma once
// The visualizer strip as the clock face calls it. Until the visualizer's
// own painter joins, this draws the strip's baseline only.
#include <imgui.h>
#include <imgui_internal.h>

#include "theme/colour.hpp"

namespace vtl {

struct DeckApp;

// Nothing when the visualizer is off or the box is under 8 × 4 px.
void paint_visualizer(ImDrawList* dl, const DeckApp& app, Colour baseline, Colour accent, const ImRect& rect);

}  // namespace vtl
