/*
 * Stores the results of finished application list and icon jobs in app.apps, dropping those whose
 * origin is no longer current.
 */
#include "control/control.hpp"

#include "app/deck_app.hpp"

namespace vtl {

void apply_control_msg(DeckApp& app, JobMsg::Apps& m, Instant /*now*/) {
  AppListState& a = app.apps;
  // Cleared before the origin check, so a dropped result also lets the next request start.
  a.in_flight = false;
  if (!is_current_origin(app, m.origin)) return;
  if (!m.result) {
    a.error = m.result.error();
    return;
  }
  a.apps = std::move(m.result).value();
  a.error.clear();
}

void apply_control_msg(DeckApp& app, JobMsg::AppIcon& m, Instant /*now*/) {
  AppListState& a = app.apps;
  if (!is_current_origin(app, m.origin)) return;
  a.icons_requested.erase(m.id);
  if (m.bytes)
    a.icon_bytes[m.id] = std::move(m.bytes).value();
  else
    a.icons_failed.insert(m.id);
}

}  // namespace vtl
