#pragma once
// The working part of the Home Assistant page below the editors: the rows
// above the tiles, the pager and the grid of cards grouped by domain, and
// what the cards asked for applied after it.
#include <cstddef>
#include <cstdint>

#include "app/clock.hpp"
#include "i18n/tr.hpp"
#include "theme/palette.hpp"

namespace vtl {

struct DeckApp;

void draw_ha_views_and_tiles(DeckApp& app, const Palette& p, Instant now);

// Arrows, "{} / {}" and the tile count; may move `index` one page.
void ha_tile_pager(const Palette& p, std::uint64_t& index, std::size_t pages, std::size_t tiles, UiLang lang);

}  // namespace vtl
