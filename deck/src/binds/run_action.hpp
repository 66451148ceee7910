#pragma once
// The one entry point that runs an Action: binds, home tiles and addon
// actions call it on the UI thread. It never waits; every kind that does
// something off the UI thread gets its own detached worker, which sends
// exactly one JobMsg::TextResult.
#include <chrono>

#include "binds/action.hpp"

namespace vtl {

struct DeckApp;

void run_action(DeckApp& app, const Action& action, std::chrono::steady_clock::time_point now);

}  // namespace vtl
