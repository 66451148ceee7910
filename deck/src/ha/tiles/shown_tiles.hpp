#pragma once
// The shown page's tiles as the cards draw them: each stored entity as it
// is, or, while it has young pending changes, a copy with them laid over,
// made again only when the entity or those changes are new. Nothing of the
// home is copied in a frame where nothing changed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ha/entity_list.hpp"
#include "ha/pending.hpp"

namespace vtl {

class HaShownTiles {
 public:
  // The tiles of `selection` from `first`, `count` of them. The entities
  // the result points at stay until the next call or a change of the list.
  const std::vector<const HaEntity*>& update(const HaEntityList& entities, const std::vector<std::uint32_t>& selection,
                                             std::size_t first, std::size_t count, const PendingHaChange& pending,
                                             HaInstant now);

 private:
  struct Overlay {
    std::uint64_t content = 0;  // the list's content revision it was made from
    YoungHaPending young;
    HaEntity copy;
    bool used = false;
  };
  std::unordered_map<std::string, Overlay> overlays_;
  std::vector<const HaEntity*> tiles_;
};

}  // namespace vtl
