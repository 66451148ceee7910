/*
 * Applies what the cards asked for during drawing to the favourites and categories. Small
 * functions work on plain lists, and apply_ha_tile_requests runs them against the app and saves
 * the result. Its order counts: the assignment comes before the move, so the move's places are
 * looked up in the lists the assignment left.
 */
#include "ha/tiles/tile_edits.hpp"

#include <algorithm>

#include "app/deck_app.hpp"
#include "app/toast.hpp"
#include "ha/ha.hpp"
#include "util/text.hpp"

namespace vtl {

// Works on its own copy of the list: an id found there goes out with all its duplicates, otherwise
// it is added at the end.
std::vector<std::string> toggled_favorites(std::vector<std::string> favorites, const std::string& entity_id) {
  if (std::find(favorites.begin(), favorites.end(), entity_id) != favorites.end())
    std::erase(favorites, entity_id);
  else
    favorites.push_back(entity_id);
  return favorites;
}

std::optional<std::string> assign_ha_category(std::vector<HaCategory>& categories, const std::string& entity_id,
                                              const std::optional<std::string>& category_id) {
  // Taking it out first keeps the entity in one category at most, and choosing its present
  // category moves it to the end. An id that matches no category leaves it in none.
  for (HaCategory& c : categories) std::erase(c.entities, entity_id);
  if (!category_id) return std::nullopt;
  for (HaCategory& c : categories)
    if (c.id == *category_id) {
      c.entities.push_back(entity_id);
      return c.name;
    }
  return std::nullopt;
}

namespace {

// Where the move takes the entity's first place, when it moves at all.
std::optional<std::pair<std::size_t, std::size_t>> tile_move_places(const std::vector<HaCategory>& categories,
                                                                    const HaTileMove& move) {
  if (move.category >= categories.size()) return std::nullopt;
  const auto& list = categories[move.category].entities;
  const auto it = std::find(list.begin(), list.end(), move.entity_id);
  if (it == list.end()) return std::nullopt;
  const auto p = static_cast<std::ptrdiff_t>(it - list.begin());
  // Signed numbers let a step back from the first place reach -1 and be clamped to 0. In a list of
  // 5, place 4 with step 1 gives 5, clamped to 4, so nothing moves.
  const auto q = std::clamp<std::ptrdiff_t>(p + move.step, 0, static_cast<std::ptrdiff_t>(list.size()) - 1);
  if (q == p) return std::nullopt;
  return std::pair{static_cast<std::size_t>(p), static_cast<std::size_t>(q)};
}

}  // namespace

bool move_ha_tile(std::vector<HaCategory>& categories, const HaTileMove& move) {
  const auto places = tile_move_places(categories, move);
  if (!places) return false;
  auto& list = categories[move.category].entities;
  // The two ends trade places; a step over 1 does not shift what lies between.
  std::swap(list[places->first], list[places->second]);
  return true;
}

void apply_ha_tile_requests(DeckApp& app, HaTileRequests& r, Instant now) {
  send_ha_page_calls(app, r.calls, r.settings_changed, now);
  if (r.favorite_toggle) {
    // Only the computer's own list is a safe base: posting another one
    // would replace everything it holds.
    if (app.link.computer_status)
      save_ha_favorites(app, toggled_favorites(app.link.computer_status->ha.favorites, *r.favorite_toggle), now);
  }
  if (r.category_assignment) {
    const auto& [id, category] = *r.category_assignment;
    const auto name = assign_ha_category(app.ha.categories.edit(), id, category);
    // A refused save has said why; announcing the move would contradict it.
    if (save_ha_categories(app, now)) {
      const std::string label = name ? *name : std::string(tr(app.lang, "без категории", "no category"));
      show_toast_text(app, ellipsize(id, 32) + " \xe2\x86\x92 " + label, ToastKind::Info, now);
    }
  }
  // Only a move that changes the list gives it a new revision.
  if (r.move && tile_move_places(app.ha.categories, *r.move)) {
    move_ha_tile(app.ha.categories.edit(), *r.move);
    save_ha_categories(app, now);
  }
}

}  // namespace vtl
