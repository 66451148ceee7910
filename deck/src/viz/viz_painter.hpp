#pragma once
// The visualizer strip wherever one is shown: the top bar, the control
// centre, the clock face, the stage and the previews.
#include <imgui.h>
#include <imgui_internal.h>

#include "app/clock.hpp"
#include "spectrum/bands.hpp"
#include "theme/colour.hpp"
#include "theme/widgets.hpp"

namespace vtl {

struct DeckApp;

// This frame's 24 levels from the best source (`time`: the toolkit's input
// time in seconds).
Bands select_spectrum_bands(const DeckApp& app, Instant now, double time);

// Paints the strip into `r` through the current window's painter, clipped to
// it: `baseline` for the 1 px base line, `fallback` when `VizCfg.color`
// gives no colour. Nothing when the visualizer is off or `r` is under 8 × 4.
void paint_visualizer(const DeckApp& app, Colour baseline, Colour fallback, const ImRect& r);
// The same through a given painter (the clock face's).
void paint_visualizer(ImDrawList* dl, const DeckApp& app, Colour baseline, Colour fallback, const ImRect& r);

// A framed area in the layout with the strip at its configured size.
Response viz_preview_box(const DeckApp& app, Colour line, Colour accent);

}  // namespace vtl
