#pragma once
// How the tiles of a view are paged, grouped and laid out: pages of 48,
// groups by domain, the grid's columns, the card's width and outline, and
// the pager's texts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "api/records.hpp"
#include "i18n/tr.hpp"
#include "theme/palette.hpp"

namespace vtl {

struct HaState;

inline constexpr std::size_t kHaTilesPerPage = 48;

struct HaTilePage {
  std::size_t first = 0;  // index of the page's first tile
  std::size_t count = 0;  // tiles on the page
  std::size_t pages = 0;
  bool operator==(const HaTilePage&) const = default;
};
// Back to the first page when the view or the search changed; the page
// index clamped to the last page and stored back.
HaTilePage settle_ha_tile_page(HaState& ha, std::size_t tile_count);

struct HaTileGroup {
  std::string domain;
  std::vector<std::size_t> tiles;  // indices into `order`
};
// The tiles order[first] .. order[first + count - 1] (positions in
// `entities`) by domain in order of first appearance, then stably by
// domain rank.
std::vector<HaTileGroup> group_ha_tiles(const std::vector<HaEntity>& entities, const std::vector<std::uint32_t>& order,
                                        std::size_t first, std::size_t count);

// The groups of a shown page and the key of each tile on it (its entity
// id, counted when the page shows it again), worked out again only for a
// new selection or another page.
struct HaPageGroups {
  std::uint64_t selection_revision = 0;
  HaTilePage page;
  std::vector<HaTileGroup> groups;
  std::vector<std::string> keys;  // by the tile's place on the page
};
const std::vector<HaTileGroup>& ha_page_groups(HaPageGroups& cache, const std::vector<HaEntity>& entities,
                                               const std::vector<std::uint32_t>& selection,
                                               std::uint64_t selection_revision, const HaTilePage& page);

int ha_grid_columns(float available_width);
float ha_card_width(float column_width);
Colour ha_card_outline(const Palette& p, bool active);

// "{} / {}" and "{n} tiles" of the pager.
std::string ha_pager_position(std::size_t index, std::size_t pages);
std::string ha_pager_count(std::size_t tiles, UiLang lang);

}  // namespace vtl
