#pragma once
// A gesture that no bind took: three- and four-finger touchscreen swipes
// turn pages, go home or to the notifications, or switch the computer.
#include "app/clock.hpp"
#include "binds/bind.hpp"

namespace vtl {

struct DeckApp;

void handle_global_swipe(DeckApp& app, const GestureSpec& g, Instant now);

}  // namespace vtl
