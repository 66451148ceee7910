// How the tiles of a view are paged, grouped and laid out in columns.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ha/ha_state.hpp"
#include "ha/tiles/tile_page.hpp"
#include "support/ha_entity_sample.hpp"
#include "theme/palette.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using test::ha_entity;

// Checks the arithmetic between a view's tiles and the drawn grid: which slice a page shows, how
// that slice is grouped by domain, and how many columns fit. settle_ha_tile_page also writes the
// corrected page index back into HaState, so the calls in the first test build on each other and
// their order matters.
TEST(HaTiles, PagingResetsOnViewOrSearchChange) {
  HaState ha;
  ha.page_index = 1;
  // With 48 tiles to a page, 49 tiles make two pages, and page 1 starts at tile 48 with a single
  // tile left.
  HaTilePage page = settle_ha_tile_page(ha, 49);
  EXPECT_EQ(page.pages, 2u);
  EXPECT_EQ(page.first, 48u);
  EXPECT_EQ(page.count, 1u);
  ha.search = "x";
  page = settle_ha_tile_page(ha, 49);
  EXPECT_EQ(ha.page_index, 0u);
  EXPECT_EQ(page.count, 48u);
  ha.page_index = 5;
  settle_ha_tile_page(ha, 49);
  EXPECT_EQ(ha.page_index, 1u) << "clamped to the last page";
  // The page index is still 1, which is valid for 49 tiles, so only the change of view can bring
  // it back to 0.
  ha.view_index = 2;
  settle_ha_tile_page(ha, 49);
  EXPECT_EQ(ha.page_index, 0u);
  EXPECT_EQ(settle_ha_tile_page(ha, 0).pages, 0u);
}

TEST(HaTiles, GroupsByFirstAppearanceThenRank) {
  const std::vector<HaEntity> tiles = {ha_entity("sensor.a", "1"), ha_entity("sun.s", "up"), ha_entity("light.b", "on"),
                                       ha_entity("sensor.c", "2"), ha_entity("vacuum.v", "docked"),
                                       ha_entity("light.e", "off")};
  const std::vector<std::uint32_t> order = {0, 1, 2, 3, 4, 5};
  // The sensor comes first in the list but its group ends up last, because rank decides before
  // appearance. Each group holds positions, here 2 and 5 for the lights.
  const auto groups = group_ha_tiles(tiles, order, 0, tiles.size());
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0].domain, "light");
  EXPECT_EQ(groups[0].tiles, (std::vector<std::size_t>{2, 5}));
  EXPECT_EQ(groups[1].domain, "sun") << "equal ranks keep their first appearance";
  EXPECT_EQ(groups[2].domain, "vacuum");
  EXPECT_EQ(groups[3].tiles, (std::vector<std::size_t>{0, 3}));
  // Starting at position 4 with two tiles leaves the vacuum and light.e, hence two groups.
  EXPECT_EQ(group_ha_tiles(tiles, order, 4, 2).size(), 2u) << "only the page's tiles";
  // Reversed, position 0 leads to light.e and position 3 to light.b, so the light group reads 0
  // and 3 instead of 5 and 2.
  const std::vector<std::uint32_t> reversed = {5, 4, 3, 2, 1, 0};
  EXPECT_EQ(group_ha_tiles(tiles, reversed, 0, 6)[0].tiles, (std::vector<std::size_t>{0, 3}))
      << "positions in the order, not in the entities";
}

TEST(HaGrid, ColumnsCardWidthAndOutline) {
  // The pairs sit on both sides of each threshold: the second column appears at 1026 and the third
  // at 1546, and 4000 still gives 3.
  for (auto [w, c] : {std::pair{1025.f, 1}, {1026.f, 2}, {1545.f, 2}, {1546.f, 3}, {100.f, 1}, {4000.f, 3}})
    EXPECT_EQ(ha_grid_columns(w), c) << w;
  // A column of 400 loses 28 to give 372; a column of 100 would fall to 72 and is held at the
  // minimum of 120.
  EXPECT_EQ(ha_card_width(100), 120);
  EXPECT_EQ(ha_card_width(400), 372);
  Palette p;
  p.accent = {200, 100, 50, 255};
  p.line = {1, 2, 3, 4};
  // All four channels of the accent, alpha included, are scaled by 0.45: 200 gives 90, 50 gives
  // 22.5 and rounds to 23, 255 gives 114.75 and rounds to 115.
  EXPECT_EQ(ha_card_outline(p, true), (Colour{90, 45, 23, 115}));
  EXPECT_EQ(ha_card_outline(p, false), p.line);
  EXPECT_EQ(ha_pager_position(0, 1), "1 / 1");
  EXPECT_EQ(ha_pager_count(49, UiLang::English), "49 tiles");
  EXPECT_EQ(ha_pager_count(49, UiLang::Ukrainian), "49 плиток");
}

}  // namespace
}  // namespace vtl
