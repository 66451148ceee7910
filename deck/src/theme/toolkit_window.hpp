#pragma once
// The few things pages and bars ask of the toolkit's current window beyond
// its public calls: standing in front, whether it is hidden this frame, its
// clip rectangle, a narrower right edge for a body, a group that starts at a
// place of its own.
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <optional>
#include <vector>

namespace vtl {

// The current window is drawn over every other one.
void bring_window_to_front();
// The current window is hidden in this frame (an auto-sized one measures
// itself in its first frame).
bool window_hidden();
// The current window draws nothing this frame (collapsed or clipped away).
bool window_skips_items();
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
// The current window's field `label` holds the keyboard: it is being edited.
bool field_in_edit(const char* label);

// The current window's own identity (what a page's scroll area is known by).
ImGuiID current_window_id();

// The text field being typed into: it holds the active item and the
// navigation focus. Its rectangle as the toolkit keeps it for navigation,
// and the window it lies in.
struct TypedField {
  ImRect rect;
  ImGuiID window = 0;
  ImGuiID id = 0;  // the field
};
std::optional<TypedField> typed_text_field();

// A window that scrolls and those around it, the innermost first: each one's
// scroll, the scroll it goes to (one asked for earlier in this frame, or
// where it stands) and its largest scroll.
struct ScrollArea {
  ImGuiID window = 0;
  float scroll_y = 0;
  float heading_y = 0;
  float max_y = 0;
};
std::vector<ScrollArea> scroll_areas_around(ImGuiID window);
// Scrolls the window known by `window` to `y`; false when it is gone.
bool scroll_window_to(ImGuiID window, float y);
// The window named `name` appears in this frame (it has no size yet).
bool window_appearing(const char* name);

}  // namespace vtl
