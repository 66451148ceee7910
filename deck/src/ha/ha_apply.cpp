#include "ha/ha.hpp"

#include "app/deck_app.hpp"

namespace vtl {

using namespace std::chrono_literals;

void forget_ha_data(DeckApp& app, Instant now) {
  HaState& ha = app.ha;
  ha.entities.clear();
  ha.views.clear();
  ha.loaded = false;
  ha.connected = false;
  ha.age_ms = 0;
  ha.text.clear();
  ha.error.clear();
  ha.requested_at = now - 60s;
}

void apply_ha_msg(DeckApp& app, JobMsg::HaStates& m, Instant now) {
  HaState& ha = app.ha;
  ha.in_flight = false;
  if (m.origin && !is_current_origin(app, *m.origin)) return;
  if (!m.result) {
    ha.error = m.result.error();
    return;
  }
  vtl::HaStates& s = m.result.value();
  ha.loaded = true;
  ha.connected = s.connected;
  ha.age_ms = s.age_ms;
  ha.text = s.error;
  ha.error.clear();
  if (!(s.entities.empty() && s.fetched_ms == 0)) {
    ha.entities = std::move(s.entities);
    ha.areas = std::move(s.areas);
    ha.views = std::move(s.views);
    ha.categories = std::move(s.categories);
    ha.presets = std::move(s.presets);
    ha.requested_at = now;
  }
}

void apply_ha_msg(DeckApp& app, JobMsg::HaCategories& m, Instant now) {
  if (!m.result) return show_toast_text(app, m.result.error(), ToastKind::Error, now);
  app.ha.categories = std::move(m.result).value();
}

void apply_ha_msg(DeckApp& app, JobMsg::HaPresets& m, Instant now) {
  if (!m.result) return show_toast_text(app, m.result.error(), ToastKind::Error, now);
  app.ha.presets = std::move(m.result).value();
}

}  // namespace vtl
