#pragma once
// The toolkit's input queue between frames. The toolkit takes fast input a
// little per frame (a tap waits behind typed text), so what the input pump
// fed stays queued until it is taken, and the window keeps drawing frames
// while anything is queued.
#include <imgui.h>
#include <imgui_internal.h>

namespace vtl {

// The pointer positions the window system's backend queued itself (ids from
// `first_foreign` on) leave the queue; what the pump fed stays, also what an
// earlier frame has not taken yet.
void drop_backend_pointer(ImVector<ImGuiInputEvent>& queue, unsigned first_foreign);

// The current toolkit context still holds queued input: the next frame
// should follow at once.
bool toolkit_input_pending();

}  // namespace vtl
