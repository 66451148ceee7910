/*
 * Cuts a view's tile order into pages, groups one page by domain and works out the sizes and texts
 * around the grid. settle_ha_tile_page corrects the stored page index and gives the slice that
 * ha_page_groups then groups and caches. The groups hold positions in that order, so an entity is
 * reached through the order and not directly.
 */
#include "ha/tiles/tile_page.hpp"

#include <algorithm>
#include <cmath>

#include "ha/domains.hpp"
#include "ha/entity.hpp"
#include "ha/ha_state.hpp"
#include "pages/page_kit.hpp"
#include "theme/widgets.hpp"

namespace vtl {

HaTilePage settle_ha_tile_page(HaState& ha, std::size_t tile_count) {
  // Compared before the last values are overwritten below; the other way round no change would
  // show and a new view would open at the old page number.
  if (ha.view_index != ha.last_view_index || ha.search != ha.last_search) ha.page_index = 0;
  ha.last_view_index = ha.view_index;
  if (ha.last_search != ha.search) ha.last_search = ha.search;
  HaTilePage page;
  // Rounds up: 100 tiles give 147 / 48 = 3 pages, the last starting at 96 with 4 tiles. Zero pages
  // must return before pages - 1 wraps around.
  page.pages = (tile_count + kHaTilesPerPage - 1) / kHaTilesPerPage;
  if (page.pages == 0) {
    ha.page_index = 0;
    return page;
  }
  ha.page_index = std::min<std::uint64_t>(ha.page_index, page.pages - 1);
  page.first = ha.page_index * kHaTilesPerPage;
  page.count = std::min(kHaTilesPerPage, tile_count - page.first);
  return page;
}

std::vector<HaTileGroup> group_ha_tiles(const std::vector<HaEntity>& entities, const std::vector<std::uint32_t>& order,
                                        std::size_t first, std::size_t count) {
  std::vector<HaTileGroup> groups;
  for (std::size_t i = first; i < first + count && i < order.size(); ++i) {
    std::string domain = ha_entity_domain(entities[order[i]].entity_id);
    auto it = std::find_if(groups.begin(), groups.end(), [&](const HaTileGroup& g) { return g.domain == domain; });
    if (it == groups.end()) {
      groups.push_back({std::move(domain), {}});
      it = groups.end() - 1;
    }
    it->tiles.push_back(i);
  }
  std::stable_sort(groups.begin(), groups.end(), [](const HaTileGroup& a, const HaTileGroup& b) {
    return ha_domain_rank(a.domain) < ha_domain_rank(b.domain);
  });
  return groups;
}

const std::vector<HaTileGroup>& ha_page_groups(HaPageGroups& cache, const std::vector<HaEntity>& entities,
                                               const std::vector<std::uint32_t>& selection,
                                               std::uint64_t selection_revision, const HaTilePage& page) {
  // The entities are not compared, so a change in them shows here only through a new revision or
  // page. A rebuild replaces the contents behind references returned earlier.
  if (cache.selection_revision != selection_revision || cache.page != page) {
    cache.selection_revision = selection_revision;
    cache.page = page;
    cache.groups = group_ha_tiles(entities, selection, page.first, page.count);
    ItemKeys keys;
    cache.keys.clear();
    for (std::size_t i = page.first; i < page.first + page.count && i < selection.size(); ++i)
      cache.keys.push_back(keys.next(entities[selection[i]].entity_id));
  }
  return cache.groups;
}

int ha_grid_columns(float available_width) {
  // A width of 1026 gives 1040 / 520 = 2 columns, 1025 still 1. The clamp keeps one column however
  // narrow the space.
  const float c = std::floor((available_width + 14.0f) / 520.0f);
  return static_cast<int>(std::clamp(c, 1.0f, 3.0f));
}

float ha_card_width(float column_width) { return std::max(column_width - 28.0f, 120.0f); }

Colour ha_card_outline(const Palette& p, bool active) { return active ? at_strength(p.accent, 0.45f) : p.line; }

std::string ha_pager_position(std::size_t index, std::size_t pages) {
  return std::to_string(index + 1) + " / " + std::to_string(pages);
}

std::string ha_pager_count(std::size_t tiles, UiLang lang) {
  const bool slavic = lang == UiLang::Russian || lang == UiLang::Ukrainian;
  return std::to_string(tiles) + (slavic ? " плиток" : " tiles");
}

}  // namespace vtl
