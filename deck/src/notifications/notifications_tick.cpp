#include "notifications/notifications.hpp"

#include "app/deck_app.hpp"
#include "app/tick.hpp"

namespace vtl {

using namespace std::chrono_literals;

void poll_notifications(DeckApp& app, const HostConfig* host, Instant now) {
  NotificationState& n = app.notes;
  if (n.in_flight || !host || !at_least(n.requested_at, now, 1800ms)) return;
  n.requested_at = now;
  n.in_flight = true;
  if (!app.jobs->notifications(*host, current_origin(app), n.after_id)) {
    n.in_flight = false;
    show_spawn_failure(app, now);
  }
}

void expire_popups(DeckApp& app, Instant now) {
  std::erase_if(app.notes.popups, [&](const NotificationPopup& p) { return at_least(p.shown_at, now, 5400ms); });
}

}  // namespace vtl
