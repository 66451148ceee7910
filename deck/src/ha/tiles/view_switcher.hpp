#pragma once
// The rows above the tiles: the view switcher with the search field, the
// three toggles, and the notice of stale data or a lost connection.
#include <vector>

#include "app/clock.hpp"
#include "ha/tiles/view_model.hpp"
#include "theme/palette.hpp"

namespace vtl {

struct DeckApp;

void draw_ha_view_switcher(DeckApp& app, const Palette& p, const std::vector<HaPageView>& views, bool searching);
void draw_ha_page_toggles(DeckApp& app, const Palette& p);
void draw_ha_notice_row(DeckApp& app, const Palette& p, Instant now);

}  // namespace vtl
