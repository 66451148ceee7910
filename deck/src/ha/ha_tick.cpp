#include "ha/ha.hpp"

#include "app/deck_app.hpp"
#include "app/tick.hpp"

namespace vtl {

using namespace std::chrono_literals;

void poll_ha(DeckApp& app, Instant now) {
  if (app.nav.page == Page::Ha && more_than(app.ha.requested_at, now, 4s)) refresh_ha_states(app, now);
}

}  // namespace vtl
