/*
 * Paces the status requests: one goes out when none is pending and a whole second has passed, and
 * a flag pending for more than 8 s is cleared so that a lost reply cannot stop the polling.
 */
#include "link/link.hpp"

#include "app/deck_app.hpp"
#include "app/tick.hpp"

namespace vtl {

using namespace std::chrono_literals;

void poll_status(DeckApp& app, const HostConfig& host, Instant now) {
  LinkState& l = app.link;
  if (l.status_in_flight || !whole_secs_at_least(l.status_requested_at, now, 1)) return;
  // Set before the job starts, so a failed start also waits a second before the next try.
  l.status_requested_at = now;
  l.status_in_flight = true;
  JobOrigin origin = current_origin(app);
  origin.seq = ++l.status_seq;
  if (!app.jobs->status(host, origin)) {
    l.status_in_flight = false;
    show_spawn_failure(app, now);
  }
}

void expire_status_flag(DeckApp& app, Instant now) {
  if (app.link.status_in_flight && more_than(app.link.status_requested_at, now, 8s))
    app.link.status_in_flight = false;
}

}  // namespace vtl
