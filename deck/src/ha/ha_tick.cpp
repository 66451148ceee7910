#include "ha/ha.hpp"

#include "app/deck_app.hpp"
#include "app/tick.hpp"

namespace vtl {

using namespace std::chrono_literals;

void refresh_ha_states(DeckApp& app, Instant now) {
  if (app.ha.in_flight || !app.jobs) return;
  // An own server is reached by the Home Assistant client, which is not
  // part of the shell; only the route through the computer is started here.
  if (!app.config.ha_active.empty()) return;
  const HostConfig* host = active_host(app.config);
  if (!host) return;
  app.ha.in_flight = true;
  app.ha.requested_at = now;
  if (!app.jobs->ha_states(*host, current_origin(app))) {
    app.ha.in_flight = false;
    show_spawn_failure(app, now);
  }
}

void poll_ha(DeckApp& app, Instant now) {
  if (app.nav.page == Page::Ha && more_than(app.ha.requested_at, now, 4s)) refresh_ha_states(app, now);
}

}  // namespace vtl
