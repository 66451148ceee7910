#pragma once
// The frame's events into the toolkit. The toolkit takes fast input a little
// per frame on its own (a tap waits behind typed text); what it has not taken
// stays in its queue for the next frame, untouched.
#include <imgui.h>

#include <cstddef>
#include <vector>

#include "app/input/raw_event.hpp"

namespace vtl {

// Feeds the (rewritten) events into the toolkit: each pointer event after
// its source, each key of the window's keyboard after its modifiers.
void feed_toolkit_input(const std::vector<RawEvent>& events, ImGuiIO& io);

// How many of `events` one frame takes. A modifier that changes after a key
// was pressed under it waits, with everything behind it, for the next frame:
// the frame then sees the key with the modifiers it was pressed with, so a
// quick chord (ctrl down, a down, ctrl up within one poll) keeps its ctrl.
// `held`: the modifiers the toolkit was last given, moved on to what the
// taken events leave.
std::size_t frame_batch_end(const std::vector<RawEvent>& events, KeyMods& held);

}  // namespace vtl
