#pragma once
// The settings page's updates card: it only shows the state of the release
// check, download and install, and starts those operations.
#include <optional>
#include <string>

#include "i18n/tr.hpp"
#include "theme/palette.hpp"
#include "update/release.hpp"

namespace vtl {

struct DeckApp;

// The content of the updates card; `release` is the copy of found_release
// taken when the card starts drawing.
void updates_section(DeckApp& app, const std::optional<FoundRelease>& release, const Palette& p);
// The settings page's card (inner margin 18, 1 px outline, 8 px apart from
// the next) holding updates_section with a copy of found_release.
void draw_updates_card(DeckApp& app, const Palette& p);

// The first `n` characters of a text (a date from an ISO time).
std::string first_chars(std::string_view text, std::size_t n);

}  // namespace vtl
