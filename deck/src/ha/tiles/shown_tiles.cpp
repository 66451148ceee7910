/*
 * Turns one page of the selection into a list of pointers, either to the stored entities or to
 * copies in overlays_ that carry the young pending changes. A copy lasts from call to call while
 * its entity on the page still needs one, and is rebuilt when the content revision or the changes
 * differ.
 */
#include "ha/tiles/shown_tiles.hpp"

#include <algorithm>

namespace vtl {

const std::vector<const HaEntity*>& HaShownTiles::update(const HaEntityList& entities,
                                                         const std::vector<std::uint32_t>& selection,
                                                         std::size_t first, std::size_t count,
                                                         const PendingHaChange& pending, HaInstant now) {
  tiles_.clear();
  const std::size_t end = std::min(first + count, selection.size());
  if (pending.empty()) {
    overlays_.clear();
    for (std::size_t i = first; i < end; ++i) tiles_.push_back(&entities[selection[i]]);
    return tiles_;
  }
  for (auto& [id, overlay] : overlays_) overlay.used = false;
  for (std::size_t i = first; i < end; ++i) {
    const HaEntity& stored = entities[selection[i]];
    YoungHaPending young = young_pending_for(pending, stored.entity_id, now);
    if (!young.any()) {
      tiles_.push_back(&stored);
      continue;
    }
    Overlay& overlay = overlays_[stored.entity_id];
    if (overlay.content != entities.content_revision() || overlay.young != young) {
      overlay.content = entities.content_revision();
      overlay.copy = stored;
      lay_pending_over(overlay.copy, young);
      overlay.young = std::move(young);
    }
    overlay.used = true;
    // Elements of an unordered_map keep their address when others are added or erased, so pointers
    // pushed earlier outlast later insertions and the clean-up below.
    tiles_.push_back(&overlay.copy);
  }
  std::erase_if(overlays_, [](const auto& kv) { return !kv.second.used; });
  return tiles_;
}

}  // namespace vtl
