#pragma once
// The deck's input threads as the frame sees them.
#include <cstddef>

#include "input/device_scan.hpp"
#include "input/input_state.hpp"

namespace vtl {

struct DeckApp;

inline constexpr std::size_t kInputEventsPerFrame = 512;

// Takes at most kInputEventsPerFrame events from the input threads and
// applies them in arrival order, except the touchscreen's gestures, which
// wait to see whether the window's own touches made them (touch_sources.hpp).
void take_input_events(DeckApp& app, Instant now);
// The snapshot, trackpad, device and notice records (keys and gestures are
// the binds' handle_input_event).
void apply_input_event(DeckApp& app, const InputEvent& event, Instant now);

// Makes the input channels anew, scans the devices once on this thread and
// starts the coordinator and the rescan thread (never joined; one that
// cannot start is left out).
void start_input_threads(DeckApp& app, const ScanEnv& env = {});

}  // namespace vtl
