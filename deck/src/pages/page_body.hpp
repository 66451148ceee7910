#pragma once
// The page area's content: the current page's body (or the bind editor in
// its place), then the closing space that keeps the last control clear of
// the navigation bar.
#include "app/deck_app.hpp"
#include "theme/palette.hpp"

namespace vtl {

inline constexpr float kPageClosingSpace = 104.0f;

// The bind editor while one is open, else draw_page_content; then 104 px.
void draw_page_body(DeckApp& app, const Palette& p, Instant now);
// The body of the current page, nothing else.
void draw_page_content(DeckApp& app, const Palette& p, Instant now);

}  // namespace vtl
