#pragma once
// The Home Assistant page: header, status card, servers card, the
// connection form with the phone page, the categories and scenarios
// editors, then the views and tiles.
#include <vector>

#include "app/deck_app.hpp"
#include "ha/ha_page_model.hpp"
#include "theme/palette.hpp"

namespace vtl {

void draw_ha_page(DeckApp& app, const Palette& p, Instant now);

// The working part below the editors: views, search, toggles, the notice
// and the tiles. `menu_categories` is the frame's copy for the card menus.
void draw_ha_views_and_tiles(DeckApp& app, const Palette& p, const HaStatusLine& status,
                             const std::vector<HaCategory>& menu_categories, Instant now);

// The QR code of the phone page's address: a 168 px white square with the
// modules drawn 8 px inside it.
inline constexpr float kQrSide = 168.0f;
inline constexpr float kQrMargin = 8.0f;
void draw_qr_square(const std::string& text);

}  // namespace vtl
