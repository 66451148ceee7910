#pragma once
// The visualizer's sections shown on the audio page; the visualizer owns them.
#include "app/deck_app.hpp"
#include "theme/palette.hpp"

namespace vtl {

void draw_viz_settings_section(DeckApp& app, const Palette& p, Instant now);
void draw_viz_strip_section(DeckApp& app, const Palette& p, Instant now);

}  // namespace vtl
