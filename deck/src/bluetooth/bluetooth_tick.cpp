/*
 * Drops the in-flight flag 8 seconds after the last request and the pending action after 90, so a
 * reply that never comes cannot hold them.
 */
#include "bluetooth/bluetooth.hpp"

#include "app/deck_app.hpp"
#include "app/tick.hpp"

namespace vtl {

using namespace std::chrono_literals;

void expire_bluetooth_flags(DeckApp& app, Instant now) {
  BluetoothState& b = app.bt;
  if (b.in_flight && b.requested_at && more_than(*b.requested_at, now, 8s)) b.in_flight = false;
  if (b.pending_since && more_than(*b.pending_since, now, 90s)) {
    b.pending.reset();
    b.pending_since.reset();
  }
}

}  // namespace vtl
