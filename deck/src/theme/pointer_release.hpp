#pragma once
// The release half of the tap rule the pages and bars share.
#include <imgui.h>
#include <imgui_internal.h>

namespace vtl {

// A primary click released over `rect` in this frame, in the window the
// pointer is over: a bar, panel, popup or toast standing over this window
// keeps the release to itself.
bool released_over(const ImRect& rect);
// The same for the control `id`, unless another control (the kit's or the
// toolkit's) held the press as this frame began: a still finger lifted over
// a control that a changing list moved under it taps only the control it
// pressed.
bool released_over(const ImRect& rect, ImGuiID id);

}  // namespace vtl
