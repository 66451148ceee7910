#pragma once
// The look page ("theme"): packs, presets, dark/light, zoom, palette, grid
// and density, navigation, page order, home tiles, the theme CSS, the
// user's own packs and the interface sounds.
#include <chrono>
#include <functional>

#include "theme/palette.hpp"

namespace vtl {

struct DeckApp;

// Draws the page into the current toolkit window and commits the frame's
// changes at its end: the theme is installed and applied at once, the
// settings file is saved through the deferred save.
void draw_look_page(DeckApp& app, const Palette& p, std::chrono::steady_clock::time_point now);

// A frame around one section: `card` fill, 1 px `line` outline, 18 px inside.
void section_card(const Palette& p, const std::function<void()>& body);

}  // namespace vtl
