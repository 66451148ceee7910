#pragma once
// The tap rule (theme/hand.hpp) asked in the frame being drawn: the kit's
// controls ask it in `kit::interact`; the toolkit's own items and areas
// that are no control ask it here.
#include <imgui.h>
#include <imgui_internal.h>

namespace vtl {

// A tap of `id` placed on `rect` in this frame (0 for an area that is no
// control, such as a panel's background or the stage).
bool tapped_here(const ImRect& rect, ImGuiID id);
// The same for the toolkit item placed last.
bool last_item_tapped();

}  // namespace vtl
