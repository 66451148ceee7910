#pragma once
// The visualizer's cards on the computer-sound page: its settings section
// and the strip's placement.
#include "app/clock.hpp"
#include "theme/palette.hpp"

namespace vtl {

struct DeckApp;

// Switch, preview, places and sources, shape and colour, sizes and levels;
// every change goes through the deferred save.
void viz_settings_section(DeckApp& app, const Palette& p, Instant now);

// Where the strip sits on the clock face, which end of the top bar it
// takes, and its frame rate.
void clock_strip_placement(DeckApp& app, const Palette& p, Instant now);

}  // namespace vtl
