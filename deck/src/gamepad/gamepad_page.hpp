#pragma once
// The gamepad page: the virtual pad's panels around a live drawing of the
// deck whose controls can be tapped to bind them.
#include "app/clock.hpp"
#include "theme/palette.hpp"

namespace vtl {

struct DeckApp;

void draw_gamepad_page(DeckApp& app, const Palette& p, Instant now);

}  // namespace vtl
