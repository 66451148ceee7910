#pragma once
// The one entry point that runs an Action, on the UI thread.
#include <chrono>

#include "binds/action.hpp"

namespace vtl {

struct DeckApp;

// A page action changes the page at once; the other kinds do nothing yet.
void run_action(DeckApp& app, const Action& action, std::chrono::steady_clock::time_point now);

}  // namespace vtl
