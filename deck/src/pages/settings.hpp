#pragma once
// The settings page: device, language and theme, language packs, gamepad
// view, input, notifications, pc audio, sharing with the pc, the deck's
// components and the about row. Decisions live in settings_model.hpp.
#include "app/clock.hpp"
#include "theme/palette.hpp"

namespace vtl {

struct DeckApp;

void draw_settings_page(DeckApp& app, const Palette& p, Instant now);

// The card's row of "reload", "template" and the folder, the pack lines,
// "turn the pack off", the hint and the load errors.
void draw_language_packs_card(DeckApp& app, const Palette& p, Instant now);

}  // namespace vtl
