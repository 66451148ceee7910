#pragma once
// The phone page's life on the deck: started on the deck's LAN address,
// stopped, and polled every frame for its result or its end.
#include "app/clock.hpp"

namespace vtl {

struct DeckApp;

// Starts the page on the deck's LAN address unless one runs; a failure is
// an error toast.
void start_phone_link(DeckApp& app, Instant now);
// Drops the running page; never waits for its thread.
void stop_phone_link(DeckApp& app);
// Every frame: ends the page off the Home Assistant page or once it
// expired, and stores a pair the phone sent under the typed name.
void poll_phone_link(DeckApp& app, Instant now);

}  // namespace vtl
