#pragma once
// How the editors' lists change: a structural edit (add, move, delete)
// takes effect and is saved at once; a name being typed shows at once and
// is saved once the field is left or the typing pauses.
#include <chrono>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "app/clock.hpp"

namespace vtl {

struct DeckApp;

// A name edit is saved once typing has paused this long (or the field is left).
inline constexpr auto kHaNameSaveDelay = std::chrono::milliseconds(500);
// From the tick: saves a name edit whose pause has passed.
void save_quiet_ha_name_edits(DeckApp& app, Instant now);

template <class T>
bool swap_inside(std::vector<T>& list, const std::optional<std::pair<std::size_t, std::size_t>>& swap) {
  if (!swap || swap->first >= list.size() || swap->second >= list.size()) return false;
  std::swap(list[swap->first], list[swap->second]);
  return true;
}

template <class T>
bool remove_inside(std::vector<T>& list, const std::optional<std::size_t>& index) {
  if (!index || *index >= list.size()) return false;
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(*index));
  return true;
}

// The editor's copy replaces the list after a structural edit or a rename;
// the save goes out at once for a structural edit or a left field, and
// waits for the pause while only a name is being typed.
template <class List, class Copy, class Save>
void commit_list_edit(DeckApp& app, List& list, Copy&& copy, bool structural, bool renamed, bool name_left,
                      std::optional<Instant>& edited_at, Save save, Instant now) {
  if (structural || renamed) list = std::forward<Copy>(copy);
  if (structural || (name_left && edited_at)) {
    edited_at.reset();
    save(app, now);
  } else if (renamed) {
    edited_at = now;
  }
}

}  // namespace vtl
