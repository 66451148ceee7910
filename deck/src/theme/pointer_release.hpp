#pragma once
// The release half of the tap rule the pages and bars share.
#include <imgui.h>
#include <imgui_internal.h>

namespace vtl {

// A primary click released over `rect` in this frame, in the window the
// pointer is over: a bar, panel, popup or toast standing over this window
// keeps the release to itself.
bool released_over(const ImRect& rect);

}  // namespace vtl
