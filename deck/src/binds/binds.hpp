#pragma once
// The binds' share of the frame.
#include "app/clock.hpp"
#include "binds/binds_state.hpp"

namespace vtl {

struct DeckApp;

// A capture that recognised nothing in 12 s is cancelled with an error toast.
void expire_bind_capture(DeckApp& app, Instant now);

}  // namespace vtl
