#pragma once
#include "config/deck_config.hpp"

namespace vtl {

// Brings a loaded record up to date: button codes of input revision 0, the
// clock icon and its former default colours, the former visualizer
// defaults, the single Home Assistant server of older files, and a dangling
// ha_active. Every step is idempotent.
DeckConfig migrate_deck_config(DeckConfig config);

}  // namespace vtl
