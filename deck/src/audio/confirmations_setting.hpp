#pragma once
// How many times the move of the computer's sound to the deck is confirmed:
// one slider that the settings page and the audio page both place.
#include <cstdint>

#include "app/clock.hpp"
#include "theme/palette.hpp"

namespace vtl {

struct DeckApp;

inline constexpr std::uint32_t kConfirmationsMax = 99;

// The "confirmations" slider, 0 to 99 on audio.confirmations; a change is
// saved after the pause, like every slider.
void draw_confirmations_setting(DeckApp& app, const Palette& p, Instant now);

}  // namespace vtl
