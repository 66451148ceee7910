#pragma once
// The computers page: paired computers (switch, forget), the LAN scan and
// its found computers, the pairing form, and this deck's identity.
#include "app/deck_app.hpp"
#include "theme/palette.hpp"

namespace vtl {

// The page body, drawn every frame while the page is shown. Switching,
// forgetting, choosing and connecting act in the frame of the tap.
void draw_computers_page(DeckApp& app, const Palette& p, Instant now);

// A paired computer counts as online here when it is the active one, a
// status is held and it is under 3 s old (or the clock went back).
bool paired_computer_online(const DeckApp& app, const HostConfig& host, Instant now);

}  // namespace vtl
