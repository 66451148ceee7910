#pragma once
// The visualizer large: the stage painter, the visualizer page that shows it
// above its settings card, and the full-screen stage's contents.
#include <imgui.h>
#include <imgui_internal.h>

#include "app/clock.hpp"
#include "theme/palette.hpp"

namespace vtl {

struct DeckApp;

// Paints the canvas (background, grid, outline, then the strip or the off
// note) into `area`; allocates nothing and senses no input.
void draw_viz_stage(const ImRect& area, const DeckApp& app, const Palette& p);

// The visualizer page: the stage, its full-screen button, the stage card.
void visualizer_page(DeckApp& app, const Palette& p, Instant now);

// The full-screen stage's canvas over the overlay's whole rectangle; the
// overlay host adds the pills and the exit hint.
void draw_fullscreen_visualizer(const DeckApp& app, const Palette& p, const ImRect& r);

}  // namespace vtl
