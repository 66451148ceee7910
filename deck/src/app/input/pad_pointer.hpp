#pragma once
// The controller's speeds, as the pad pointer step applies them.
#include <imgui.h>

#include "app/input/hook_state.hpp"

namespace vtl {

// Pointer speed of the left stick plus the d-pad, in points per second (y down).
ImVec2 pointer_speed(const PadAxes& pad);
// Wheel speed of the right stick, in points per second (up and right positive).
ImVec2 scroll_speed(const PadAxes& pad);

}  // namespace vtl
