#pragma once
// SDL's window events as the hook's raw events, in points from the start.
#include <SDL_keycode.h>
#include <imgui.h>

#include "app/input/raw_event.hpp"

union SDL_Event;

namespace vtl {

// How the window's pixels (SDL's unit for events) become points.
struct WindowPoints {
  ImVec2 window_px{};  // the window's size
  float zoom = 1.0f;   // window pixels per point
  ImVec2 point(ImVec2 px) const { return zoom > 0 ? ImVec2(px.x / zoom, px.y / zoom) : px; }
};

// Pointer, wheel, finger, key, text, focus and leaving events as raw events
// (false for anything else). A pointer event that SDL made of a finger
// carries the touch source.
bool raw_event_from_sdl(const SDL_Event& ev, const WindowPoints& at, RawEvent& out);

// The toolkit's key for a key of SDL's; none for keys the toolkit lacks.
ImGuiKey toolkit_key(SDL_Keycode key);

}  // namespace vtl
