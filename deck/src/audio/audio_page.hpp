#pragma once
// The computer-sound page.
#include "app/deck_app.hpp"
#include "theme/palette.hpp"

namespace vtl {

// Its cards one below the other: the visualizer's settings, then (while the
// visualizer is on) the strip's placement.
void draw_audio_page(DeckApp& app, const Palette& p, Instant now);

}  // namespace vtl
