#pragma once
// SDL's window events as the hook's raw events, in window pixels.
#include <imgui.h>

#include "app/input/raw_event.hpp"

union SDL_Event;

namespace vtl {

// Pointer, wheel, finger and leaving events as raw events (false for
// anything else). A pointer event that SDL made of a finger carries the
// touch source.
bool raw_event_from_sdl(const SDL_Event& ev, ImVec2 window_size, RawEvent& out);

}  // namespace vtl
