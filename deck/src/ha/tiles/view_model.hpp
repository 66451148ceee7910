#pragma once
// The page model of the Home Assistant tiles, as plain functions: the view
// list, the search, which entities a view or a search shows and in what
// order, and the cache that derives them again only when an input's
// revision moved.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "api/records.hpp"
#include "ha/entity_list.hpp"
#include "ha/pending.hpp"
#include "i18n/tr.hpp"

namespace vtl {

enum class HaViewKind : std::uint8_t { Home, Dashboard, Favorites, Category, Room, NoRoom };

struct HaPageView {
  std::string label;
  HaViewKind kind = HaViewKind::Home;
  std::size_t index = 0;  // into the dashboard views or the categories
  std::string area;       // of a room
  std::uint64_t count = 0;
  // What the entry is, whatever stands before it: the kind and the view's
  // path, the category's id or the room.
  std::string key;
};

// What the views and tiles are made of in one frame (borrowed).
struct HaTileSource {
  const std::vector<HaEntity>& entities;
  const std::vector<std::string>& areas;
  const std::vector<HaView>& views;
  const std::vector<HaCategory>& categories;
  const std::vector<std::string>& favorites;
  bool show_unavailable = false;
};

// Whole home, dashboard views, favourites, categories, rooms, no room; with
// the facts of the source's entities, or working them out afresh.
std::vector<HaPageView> ha_page_views(const HaTileSource& source, const HaEntityIndex& index, UiLang lang);
std::vector<HaPageView> ha_page_views(const HaTileSource& source, UiLang lang);

// The search text trimmed and fully lowercased; empty: not searching.
std::string ha_search_needle(std::string_view search);
// The lowercased name holds the needle, or failing that the lowercased id.
bool ha_entity_matches(const HaEntityFacts& facts, std::string_view needle);

// What a frame shows, as positions in the source's entities: the search's
// matches or the view's selection, in the tiles' order (ha_tile_order)
// unless a category shows. A null view (an index out of range) gives none.
std::vector<std::uint32_t> ha_view_selection(const HaTileSource& source, const HaEntityIndex& index,
                                             const HaPageView* view, std::string_view needle);
std::vector<std::uint32_t> ha_view_selection(const HaTileSource& source, const HaPageView* view,
                                             std::string_view needle);
// The selected entities as copies with the pending changes laid over them.
std::vector<HaEntity> ha_view_tiles(const HaTileSource& source, const HaPageView* view, std::string_view needle,
                                    const PendingHaChange& pending, HaInstant now);

// The revisions of the source's parts: a part whose revision stands has
// not changed.
struct HaSourceRevisions {
  std::uint64_t entities = 0;
  std::uint64_t areas = 0;
  std::uint64_t views = 0;
  std::uint64_t categories = 0;
  std::uint64_t favorites = 0;
  bool operator==(const HaSourceRevisions&) const = default;
};

// What the page's frames draw from, derived again only when one of its
// inputs changed: the view list, the selected entry and the tiles in order.
struct HaViewModel {
  std::vector<HaPageView> views;
  std::size_t view = 0;
  std::string needle;  // empty: not searching
  bool in_category = false;
  std::vector<std::uint32_t> selection;  // positions in the entities, in tile order
  std::uint64_t selection_revision = 0;  // moves on with every new selection
};
struct HaViewCache {
  struct Inputs {
    HaSourceRevisions revisions;
    UiLang lang = UiLang::English;
    bool show_unavailable = false;
    std::string search;
    std::uint64_t view_index = 0;
  };
  bool valid = false;
  Inputs inputs;
  HaViewModel model;
};
// The model for these inputs; `view_index` is set to 0 when it names no
// entry. `index` holds the facts of `source.entities`.
const HaViewModel& ha_view_model(HaViewCache& cache, const HaTileSource& source, const HaEntityIndex& index,
                                 const HaSourceRevisions& revisions, std::uint64_t& view_index,
                                 std::string_view search, UiLang lang);

}  // namespace vtl
