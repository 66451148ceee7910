/*
 * Decides what the control page shows and carries out its taps. The filter, grid and tile
 * functions only compute from their arguments, while apply_control_taps changes the application
 * through the power, refresh and launch calls.
 */
#include "control/control_model.hpp"

#include <algorithm>

#include "app/deck_app.hpp"
#include "app/tick.hpp"
#include "control/control.hpp"
#include "util/text.hpp"
#include "util/unicode_case.hpp"

namespace vtl {

using namespace std::chrono_literals;

bool app_list_due(bool online, const std::optional<Instant>& last_request, Instant now) {
  return online && (!last_request || more_than(*last_request, now, 90s));
}

std::vector<AppEntry> apps_for_page_search(const std::vector<AppEntry>& apps, std::string_view search) {
  const std::string query = unicode_lower(trim(search));
  // Tested after trimming, so a search of spaces alone shows the whole list.
  if (query.empty()) return apps;
  std::vector<AppEntry> out;
  for (const AppEntry& e : apps)
    for (const std::string* field : {&e.name, &e.comment, &e.source})
      if (unicode_lower(*field).find(query) != std::string::npos) {
        // One copy per entry, even when several fields match.
        out.push_back(e);
        break;
      }
  return out;
}

AppGrid app_grid(float width) {
  AppGrid g;
  g.columns = width >= 760 ? 2 : 1;
  // The 8 px gaps come off first: 760 px gives two cells of 376 px. A 200 px page still gets a 220
  // px cell, wider than the page.
  g.cell_width = std::max(220.0f, (width - 8.0f * static_cast<float>(g.columns - 1)) / static_cast<float>(g.columns));
  return g;
}

AppTile app_tile(const DeckApp& app, const AppEntry& e) {
  AppTile t;
  // Without a texture the field stays 0, which makes the page draw the glyph.
  if (const auto tex = app.apps.icon_textures.find(e.id); tex != app.apps.icon_textures.end()) t.texture = tex->second;
  t.glyph = e.kind == AppKind::Terminal ? 0xEB8E : 0xE1BD;
  t.name = e.name;
  t.comment = ellipsize(e.comment, 72);
  t.source = ellipsize(e.source, 48);
  return t;
}

void apply_control_taps(DeckApp& app, const ControlTaps& taps, Instant now) {
  apply_power_frame(app, taps.power, now);
  if (taps.refresh) {
    app.apps.requested_at.reset();
    refresh_app_list(app, now);
  }
  if (taps.launch) launch_app(app, taps.launch->id, taps.launch->name, now);
}

}  // namespace vtl
