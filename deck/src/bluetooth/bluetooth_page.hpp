#pragma once
// The Bluetooth page: the computer's adapter and its devices.
#include "app/deck_app.hpp"
#include "theme/palette.hpp"

namespace vtl {

void draw_bluetooth_page(DeckApp& app, const Palette& p, Instant now);

}  // namespace vtl
