#pragma once
// What the cards ask for in a frame besides drawing, and how it is applied
// after the grid: the calls go out with their pending changes, then the
// favourite toggle, the category assignment and the move inside a category.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/records.hpp"
#include "app/clock.hpp"
#include "ha/service_calls.hpp"

namespace vtl {

struct DeckApp;

struct HaTileMove {
  std::string entity_id;
  std::size_t category = 0;
  int step = 0;
};
struct HaTileRequests {
  std::vector<QueuedHaCall> calls;
  bool settings_changed = false;
  std::optional<std::string> favorite_toggle;
  std::optional<std::pair<std::string, std::optional<std::string>>> category_assignment;
  std::optional<HaTileMove> move;
};

std::vector<std::string> toggled_favorites(std::vector<std::string> favorites, const std::string& entity_id);
// Takes the entity out of every category and, when the id names one, puts
// it at that category's end; gives that category's name, or none.
std::optional<std::string> assign_ha_category(std::vector<HaCategory>& categories, const std::string& entity_id,
                                              const std::optional<std::string>& category_id);
// Swaps the entity one place; true when the list changed.
bool move_ha_tile(std::vector<HaCategory>& categories, const HaTileMove& move);

// The page's calls, then the favourite toggle, the category assignment and
// the tile move.
void apply_ha_tile_requests(DeckApp& app, HaTileRequests& requests, Instant now);

}  // namespace vtl
