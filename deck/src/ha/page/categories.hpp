#pragma once
// The categories editor's decisions: a new category, and the frame's
// swaps, deletions and renames applied to the list and saved.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/records.hpp"
#include "app/clock.hpp"

namespace vtl {

struct DeckApp;

struct HaCategoryRequests {
  std::optional<std::pair<std::size_t, std::size_t>> swap;
  std::optional<std::size_t> remove;
  bool added = false;      // the copy got a new category
  bool renamed = false;    // a name field changed in this frame
  bool name_left = false;  // a name field was left after an edit
};
// "add": a trimmed, non-blank name becomes a new category at the end; the
// field is emptied. False for a blank name (the field keeps its text).
bool add_ha_category(std::vector<HaCategory>& copy, std::string& name_field);
void apply_ha_category_requests(DeckApp& app, std::vector<HaCategory> copy, const HaCategoryRequests& requests,
                                Instant now);

}  // namespace vtl
