#pragma once
// Folding the readers' DeviceEvents into the controller state and the
// gesture trackers, and what goes to the UI thread because of them.
#include <array>
#include <vector>

#include "input/gestures.hpp"
#include "input/input_messages.hpp"

namespace vtl {

struct InputTrackers {
  TouchscreenTracker touch;
  std::array<TrackpadTracker, 2> pads;
};

// Applies one message; appends the InputEvents it gives to `out`.
void apply_device_event(const DeviceEvent& event, PadState& state, InputTrackers& trackers, InputInstant now,
                        std::vector<InputEvent>& out);

}  // namespace vtl
