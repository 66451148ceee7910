#pragma once
// The deck's input threads as the frame sees them.
#include <cstddef>

#include "input/input_state.hpp"

namespace vtl {

struct DeckApp;

inline constexpr std::size_t kInputEventsPerFrame = 512;

// Takes at most kInputEventsPerFrame events from the input threads.
void take_input_events(DeckApp& app);

}  // namespace vtl
