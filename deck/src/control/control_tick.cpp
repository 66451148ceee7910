/*
 * Frees the application list from a request that never answered, so that refresh_app_list can
 * start another.
 */
#include "control/control.hpp"

#include "app/deck_app.hpp"
#include "app/tick.hpp"

namespace vtl {

using namespace std::chrono_literals;

void expire_apps_flag(DeckApp& app, Instant now) {
  if (app.apps.in_flight && app.apps.requested_at && more_than(*app.apps.requested_at, now, 8s))
    app.apps.in_flight = false;
}

}  // namespace vtl
