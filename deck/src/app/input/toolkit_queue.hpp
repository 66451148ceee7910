#pragma once
// The toolkit's input queue. The toolkit takes fast input a little per frame
// (a tap waits behind typed text), so what the input pump fed stays queued
// until it is taken, and the window keeps drawing frames while anything is
// queued.
#include <imgui.h>
#include <imgui_internal.h>

#include "app/input/raw_event.hpp"

namespace vtl {

// Feeds the (rewritten) events into the toolkit's input queue, each pointer
// event after its source.
void feed_imgui_input(const RawInput& raw, ImGuiIO& io);

// The pointer positions the window system's backend queued itself (ids from
// `first_foreign` on) leave the queue; what the pump fed stays, also what an
// earlier frame has not taken yet.
void drop_backend_pointer(ImVector<ImGuiInputEvent>& queue, unsigned first_foreign);

// The current toolkit context still holds queued input: the next frame
// should follow at once.
bool toolkit_input_pending();

// The modifiers a key event was sent with, queued ahead of it even where
// they have not changed. The toolkit takes a frame's queue only up to a key
// that changes a second time, so a modifier let go right after a key pressed
// under it now waits for the next frame: a quick chord (ctrl down, a down,
// ctrl up within one poll) keeps its ctrl.
struct KeyModifiers {
  bool ctrl = false, shift = false, alt = false, super = false;
};
void queue_key_modifiers(ImGuiContext& g, const KeyModifiers& mods);

}  // namespace vtl
