/*
 * Declares the call that draws the media page each frame.
 */
#pragma once
#include "app/deck_app.hpp"
#include "theme/palette.hpp"

namespace vtl {

void draw_media_page(DeckApp& app, const Palette& p, Instant now);

}  // namespace vtl
