#pragma once
// The few things pages and bars ask of the toolkit's current window beyond
// its public calls: standing in front, whether it is hidden this frame, its
// clip rectangle, a narrower right edge for a body, a group that starts at a
// place of its own.
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>

namespace vtl {

// The current window is drawn over every other one.
void bring_window_to_front();
// The current window is hidden in this frame (an auto-sized one measures
// itself in its first frame).
bool window_hidden();
ImRect window_clip_rect();
// The current window's work area (what its items lay out in).
ImRect window_work_rect();
// `body` with the space the toolkit reports as left ending at `right`.
void with_right_edge(float right, const std::function<void()>& body);
// Moves the cursor to `pos` and begins a group whose first line starts
// there, even right after a SameLine; pair with ImGui::EndGroup().
void begin_group_at(ImVec2 pos);
// Where the toolkit draws the text of an item placed now: the cursor, moved
// down to the line's text baseline.
ImVec2 text_cursor();

}  // namespace vtl
