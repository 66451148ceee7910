#pragma once
// The control page: the computer's power card and its applications.
#include "app/deck_app.hpp"
#include "theme/palette.hpp"

namespace vtl {

void draw_control_page(DeckApp& app, const Palette& p, Instant now);

}  // namespace vtl
