#pragma once
// The Home Assistant page: header, status card, servers card, then the
// connection form, the loading card, or the editors and the tiles.
#include "app/clock.hpp"
#include "theme/palette.hpp"

namespace vtl {

struct DeckApp;

void draw_ha_page(DeckApp& app, const Palette& p, Instant now);

}  // namespace vtl
