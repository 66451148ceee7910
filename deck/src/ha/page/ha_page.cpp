/*
 * Draws the page from top to bottom each frame and picks one body below the status and servers
 * cards: the connection form without a configured source, a waiting or empty card without
 * entities, else the open editors and the tiles.
 */
#include "ha/page/ha_page.hpp"

#include "app/deck_app.hpp"
#include "ha/page/page_cards.hpp"
#include "ha/page/page_parts.hpp"
#include "ha/page/status.hpp"
#include "ha/tiles/tile_grid.hpp"
#include "pages/page_kit.hpp"
#include "theme/widgets.hpp"

namespace vtl {

using namespace ha_page;

void draw_ha_page(DeckApp& app, const Palette& p, Instant now) {
  const UiLang lang = app.lang;
  // Read once, so the card and the branch below agree within a frame.
  const HaStatusLine status = ha_status_line(app);
  page_header(p.strong, p.muted, tr(lang, "home assistant", "home assistant"),
              tr(lang, "комнаты, свет, шторы и климат — плитками, без браузера.",
                 "rooms, lights, covers and climate — as tiles, no browser."));
  draw_ha_status_card(app, p, status, now);
  if (app.ha.servers_open) draw_ha_servers_card(app, p, now);
  if (!status.configured) {
    // Held back while the servers card is open, since that card brings its own form.
    if (!app.ha.servers_open) page_card(p, [&](float inner) { draw_ha_connection_form(app, p, inner, now); });
  } else if (app.ha.entities.empty()) {
    page_card(p, [&](float) {
      if (app.ha.in_flight)
        spinner(p.accent, 22);
      else
        styled_label(sized_text(tr(lang, "нет сущностей. проверьте токен и адрес.",
                                   "no entities. check the token and the address."),
                                13.5f, p.muted),
                     true);
    });
  } else {
    // The editors commit their changes before returning, so the tiles below are drawn from the
    // updated lists.
    if (app.ha.categories_open) draw_ha_categories_editor(app, p, now);
    if (app.ha.scenarios_open) draw_ha_scenarios_editor(app, p, now);
    draw_ha_views_and_tiles(app, p, now);
  }
}

}  // namespace vtl
