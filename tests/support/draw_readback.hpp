#pragma once
// Reading back what a frame drew: vertices by colour, their bounds, and a
// full-screen window to place widgets in.
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <vector>

namespace vtl::test {

// Every vertex of the last rendered frame whose colour is exactly `col`.
std::vector<ImVec2> vertices_of_colour(ImDrawData* dd, ImU32 col);
// Their bounding box; nothing when none was drawn in that colour.
std::optional<ImRect> bounds_of_colour(ImDrawData* dd, ImU32 col);
// The same for the vertices inside `within` only.
std::optional<ImRect> bounds_of_colour_within(ImDrawData* dd, ImU32 col, const ImRect& within);

// Begins a borderless window covering the display at the origin; pair with
// ImGui::End().
void begin_fullscreen_window(const char* name = "test");

}  // namespace vtl::test
