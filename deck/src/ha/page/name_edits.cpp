/*
 * Saves category and preset names separately, each once its own last rename is 500 ms old;
 * clearing the time first gives one save per pause.
 */
#include "ha/page/name_edits.hpp"

#include "app/deck_app.hpp"
#include "app/tick.hpp"
#include "ha/ha.hpp"

namespace vtl {

void save_quiet_ha_name_edits(DeckApp& app, Instant now) {
  HaState& ha = app.ha;
  if (ha.categories_edited_at && at_least(*ha.categories_edited_at, now, kHaNameSaveDelay)) {
    ha.categories_edited_at.reset();
    save_ha_categories(app, now);
  }
  if (ha.presets_edited_at && at_least(*ha.presets_edited_at, now, kHaNameSaveDelay)) {
    ha.presets_edited_at.reset();
    save_ha_presets(app, now);
  }
}

}  // namespace vtl
