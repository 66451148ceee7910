#pragma once
// The cards of the Home Assistant page above the tiles, each drawn in its
// own file and acting on what its rows asked for after it.
#include <string>

#include "app/clock.hpp"
#include "ha/page/status.hpp"
#include "theme/palette.hpp"

namespace vtl {

struct DeckApp;

// The status row, the source line, the cover switch and the error line.
void draw_ha_status_card(DeckApp& app, const Palette& p, const HaStatusLine& status, Instant now);
// The computer and the own servers as sources, and the form below them.
void draw_ha_servers_card(DeckApp& app, const Palette& p, Instant now);
// The connection form (or the phone page while one runs), `inner` wide.
void draw_ha_connection_form(DeckApp& app, const Palette& p, float inner, Instant now);
void draw_ha_categories_editor(DeckApp& app, const Palette& p, Instant now);
void draw_ha_scenarios_editor(DeckApp& app, const Palette& p, Instant now);

// The QR code of the phone page's address: a 168 px white square with the
// modules drawn 8 px inside it.
inline constexpr float kQrSide = 168.0f;
inline constexpr float kQrMargin = 8.0f;
void draw_qr_square(const std::string& text);

}  // namespace vtl
