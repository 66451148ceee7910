#pragma once
// The home dashboard: the status frame of the active computer, the input
// warning, the connect tile or the grid of page cards and addon tiles, and
// the newest notifications. Decisions in home_model.hpp.
#include <cstdint>
#include <span>
#include <string>

#include "app/deck_app.hpp"
#include "pages/home_model.hpp"
#include "pages/page_bodies.hpp"
#include "theme/palette.hpp"

namespace vtl {

// One row of cards side by side, `gap` apart; a tapped page card opens its
// page, a tapped addon tile runs its action.
void draw_home_card_row(float gap, std::span<const HomeCard> cards, DeckApp& app, const Palette& p, float card_width,
                        float card_height, Instant now);

// One line of the newest notifications: dot, app, summary, time ago.
void draw_home_info_card(Colour dot, const std::string& app_text, const std::string& summary, std::uint64_t ts_ms,
                         const Palette& p, UiLang lang);

// The caption above those lines: home_notifications_header in
// notifications/notification_cards.hpp.

}  // namespace vtl
