/*
 * Derives what the tile page shows: the list of views with their counts, then the entities that
 * the chosen view or the search selects. Entities are passed around as positions in the source, so
 * these positions hold only as long as the entity list they were made from. ha_view_model ties the
 * steps together and keeps their results in the cache, running the view list first because the
 * selection needs a valid entry of it. A new selection gets a new revision, which lets later
 * stages notice it without comparing the tiles.
 */
#include "ha/tiles/view_model.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "ha/entity.hpp"
#include "util/revised.hpp"
#include "util/text.hpp"
#include "util/unicode_case.hpp"

namespace vtl {

std::vector<HaPageView> ha_page_views(const HaTileSource& s, const HaEntityIndex& index, UiLang lang) {
  std::vector<HaPageView> out;
  const auto listed = [&](std::size_t i) { return index.listed(i, s.show_unavailable); };
  std::uint64_t listed_count = 0;
  for (std::size_t i = 0; i < s.entities.size(); ++i) listed_count += listed(i) ? 1 : 0;

  // Pushed without a condition, so the list is never empty and index 0 is a valid fallback for
  // ha_view_model.
  out.push_back({tr(lang, "весь дом", "whole home"), HaViewKind::Home, 0, {}, listed_count, "home"});
  for (std::size_t v = 0; v < s.views.size(); ++v) {
    std::uint64_t n = 0;
    // The first entity with an id decides whether that id is listed.
    for (const std::string& id : s.views[v].entities)
      if (const std::uint32_t* at = index.find(id); at && listed(*at)) ++n;
    out.push_back({s.views[v].title, HaViewKind::Dashboard, v, {}, n, "view " + s.views[v].path});
  }
  // Favourites and categories count their stored ids and do not ask listed, unlike the home,
  // dashboard and room entries.
  if (!s.favorites.empty())
    out.push_back({std::string("\xe2\x98\x85 ") + tr(lang, "избранное", "favorites"), HaViewKind::Favorites, 0, {},
                   s.favorites.size(), "favourites"});
  for (std::size_t c = 0; c < s.categories.size(); ++c)
    out.push_back({s.categories[c].name, HaViewKind::Category, c, {}, s.categories[c].entities.size(),
                   "category " + s.categories[c].id});

  // Rooms from the area list come first in their own order, then areas that only entities name.
  // The views borrow the source's strings, which must outlive this call. With areas Kitchen and
  // Hall and one entity in Attic, the candidates are Kitchen, Hall, Attic, and Kitchen and Hall
  // drop out below if no listed entity is in them.
  std::vector<std::string_view> rooms;
  std::unordered_set<std::string_view> seen;
  for (const std::string& a : s.areas)
    if (seen.insert(a).second) rooms.push_back(a);
  for (const HaEntity& e : s.entities)
    if (!e.area.empty() && seen.insert(e.area).second) rooms.push_back(e.area);
  std::unordered_map<std::string_view, std::uint64_t> per_room;
  std::uint64_t no_room = 0;
  for (std::size_t i = 0; i < s.entities.size(); ++i) {
    if (!listed(i)) continue;
    if (s.entities[i].area.empty())
      ++no_room;
    else
      ++per_room[s.entities[i].area];
  }
  bool any_room = false;
  for (std::string_view r : rooms) {
    const auto it = per_room.find(r);
    if (it == per_room.end() || it->second == 0) continue;
    out.push_back({std::string(r), HaViewKind::Room, 0, std::string(r), it->second, "room " + std::string(r)});
    any_room = true;
  }
  // Without any room entry this one would only repeat the whole home, so it needs at least one
  // room beside it.
  if (any_room && no_room > 0)
    out.push_back({tr(lang, "без комнаты", "no room"), HaViewKind::NoRoom, 0, {}, no_room, "no room"});
  return out;
}

std::vector<HaPageView> ha_page_views(const HaTileSource& source, UiLang lang) {
  return ha_page_views(source, ha_entity_index(source.entities), lang);
}

// Trimming makes a search of spaces alone an empty needle, which counts as not searching; " Lamp "
// becomes "lamp".
std::string ha_search_needle(std::string_view search) { return unicode_lower(trim(search)); }

// A plain substring test, so the needle must already be lowercased as ha_search_needle does it. An
// empty needle would match every entity; ha_view_selection tests for that first.
bool ha_entity_matches(const HaEntityFacts& facts, std::string_view needle) {
  return facts.name.find(needle) != std::string::npos || facts.id.find(needle) != std::string::npos;
}

std::vector<std::uint32_t> ha_view_selection(const HaTileSource& s, const HaEntityIndex& index,
                                             const HaPageView* view, std::string_view needle) {
  std::vector<std::uint32_t> tiles;
  const auto n = static_cast<std::uint32_t>(s.entities.size());
  const auto listed = [&](std::uint32_t i) { return index.listed(i, s.show_unavailable); };
  bool sort = true;
  // A search runs over all entities whatever the view, and does not ask listed, so
  // show_unavailable has no effect on it.
  if (!needle.empty()) {
    for (std::uint32_t i = 0; i < n; ++i)
      if (ha_entity_matches(index.facts[i], needle)) tiles.push_back(i);
  } else if (view) {
    switch (view->kind) {
      case HaViewKind::Home:
        for (std::uint32_t i = 0; i < n; ++i)
          if (listed(i)) tiles.push_back(i);
        break;
      // An id named twice gives two tiles, just as ha_page_views counts it twice. Ids without an
      // entity are skipped.
      case HaViewKind::Dashboard:
        if (view->index < s.views.size())
          for (const std::string& id : s.views[view->index].entities)
            if (const std::uint32_t* at = index.find(id); at && listed(*at)) tiles.push_back(*at);
        break;
      case HaViewKind::Favorites: {
        // Walking the entities against a set gives one tile per matching entity even when a
        // favourite id is stored twice.
        const std::unordered_set<std::string_view> ids(s.favorites.begin(), s.favorites.end());
        for (std::uint32_t i = 0; i < n; ++i)
          if (ids.count(s.entities[i].entity_id)) tiles.push_back(i);
        break;
      }
      case HaViewKind::Category:
        // A category keeps the order in which its ids are stored; sorting would undo it.
        sort = false;
        if (view->index < s.categories.size())
          for (const std::string& id : s.categories[view->index].entities)
            if (const std::uint32_t* at = index.find(id)) tiles.push_back(*at);
        break;
      case HaViewKind::Room:
        for (std::uint32_t i = 0; i < n; ++i)
          if (s.entities[i].area == view->area && listed(i)) tiles.push_back(i);
        break;
      case HaViewKind::NoRoom:
        for (std::uint32_t i = 0; i < n; ++i)
          if (s.entities[i].area.empty() && listed(i)) tiles.push_back(i);
        break;
    }
  }
  if (sort)
    std::stable_sort(tiles.begin(), tiles.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return ha_tile_order(index.facts[a], index.facts[b]); });
  return tiles;
}

std::vector<std::uint32_t> ha_view_selection(const HaTileSource& source, const HaPageView* view,
                                             std::string_view needle) {
  return ha_view_selection(source, ha_entity_index(source.entities), view, needle);
}

std::vector<HaEntity> ha_view_tiles(const HaTileSource& s, const HaPageView* view, std::string_view needle,
                                    const PendingHaChange& pending, HaInstant now) {
  std::vector<HaEntity> out;
  // The overlay goes onto the copy, so the source keeps its reported state. This overload builds
  // the entity facts afresh on each call.
  for (std::uint32_t at : ha_view_selection(s, view, needle)) {
    out.push_back(s.entities[at]);
    overlay_pending(out.back(), pending, now);
  }
  return out;
}

// ---- the page's model, derived when an input changes ----------------------------

const HaViewModel& ha_view_model(HaViewCache& cache, const HaTileSource& s, const HaEntityIndex& index,
                                 const HaSourceRevisions& revisions, std::uint64_t& view_index,
                                 std::string_view search, UiLang lang) {
  HaViewCache::Inputs& in = cache.inputs;
  HaViewModel& m = cache.model;
  // The valid flag forces the first derivation, since real inputs may equal the defaults (English,
  // revisions of 0) and would otherwise pass as unchanged.
  const bool views_stale =
      !cache.valid || in.revisions != revisions || in.lang != lang || in.show_unavailable != s.show_unavailable;
  if (views_stale) {
    in.revisions = revisions;
    in.lang = lang;
    in.show_unavailable = s.show_unavailable;
    m.views = ha_page_views(s, index, lang);
  }
  // Has to follow the rebuild of the views: a shorter list can leave the caller's index past its
  // end, and m.views is indexed with it below.
  if (view_index >= m.views.size()) view_index = 0;
  const bool search_stale = !cache.valid || in.search != search;
  if (search_stale) {
    in.search = std::string(search);
    m.needle = ha_search_needle(search);
  }
  if (views_stale || search_stale || in.view_index != view_index) {
    in.view_index = view_index;
    m.view = static_cast<std::size_t>(view_index);
    // A search started inside a category counts as outside it, since its matches come from all
    // entities and are sorted.
    m.in_category = m.needle.empty() && m.views[m.view].kind == HaViewKind::Category;
    m.selection = ha_view_selection(s, index, &m.views[m.view], m.needle);
    // ha_page_groups compares this number to decide whether its groups still stand, so it must
    // change together with the selection.
    m.selection_revision = next_value_revision();
  }
  cache.valid = true;
  return m;
}

}  // namespace vtl
