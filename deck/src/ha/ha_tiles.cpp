// Stand-in for the views, search, toggles, notice and tiles of the Home
// Assistant page, which come next; until then the page ends after the editors.
#include "ha/ha_page.hpp"

namespace vtl {

void draw_ha_views_and_tiles(DeckApp&, const Palette&, const HaStatusLine&, const std::vector<HaCategory>&,
                             Instant) {}

}  // namespace vtl
