/*
 * Refetches states once requested_at is over four seconds old, with the page open; the phone link
 * and waiting name saves run without a page check.
 */
#include "ha/ha.hpp"

#include "app/deck_app.hpp"
#include "app/tick.hpp"
#include "ha/page/name_edits.hpp"
#include "ha/page/phone_session.hpp"

namespace vtl {

using namespace std::chrono_literals;

void poll_ha(DeckApp& app, Instant now) {
  if (app.nav.page == Page::Ha && more_than(app.ha.requested_at, now, 4s)) refresh_ha_states(app, now);
}

void keep_ha_page(DeckApp& app, Instant now) {
  poll_phone_link(app, now);
  save_quiet_ha_name_edits(app, now);
}

}  // namespace vtl
