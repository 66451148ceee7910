#include "bluetooth/bluetooth.hpp"

#include "app/deck_app.hpp"
#include "app/tick.hpp"

namespace vtl {

using namespace std::chrono_literals;

void expire_bluetooth_flags(DeckApp& app, Instant now) {
  if (app.bt.in_flight && app.bt.requested_at && more_than(*app.bt.requested_at, now, 8s))
    app.bt.in_flight = false;
  if (app.bt.action_at && more_than(*app.bt.action_at, now, 90s)) app.bt.action_at.reset();
}

}  // namespace vtl
