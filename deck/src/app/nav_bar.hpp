#pragma once
// The navigation bar (the dock): one icon button per page of the navigation
// order, at the bottom edge or hanging over the top bar.
#include <cstdint>
#include <optional>
#include <vector>

#include "app/pages.hpp"
#include "i18n/tr.hpp"
#include "theme/palette.hpp"

namespace vtl {

struct DeckApp;

// The page's glyph code point in the icon font.
char32_t page_glyph(Page page);

// A button's minimum size for an icon size: (icon + 19) × (icon + 15).
float nav_button_width(float icon);
float nav_button_height(float icon);

// The row into the current window, every size in it times `fit`; the page
// tapped in this frame (a later tap in the same frame wins).
std::optional<Page> draw_nav_bar(const std::vector<Page>& order, Page current, float icon, const Palette& p,
                                 UiLang lang, std::uint32_t unread, bool gamepad_live, float fit = 1.0f);

// The bar's area with its frame, placed by the dock settings; a tapped page
// is opened.
void draw_nav_bar_area(DeckApp& app, TimePoint now);

}  // namespace vtl
