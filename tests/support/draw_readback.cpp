/*
 * Finds vertices by exact colour, alpha included, and boxes them; clip rectangles are not looked
 * at, so vertices outside them count too.
 */
#include "support/draw_readback.hpp"

#include <cfloat>

namespace vtl::test {

std::vector<ImVec2> vertices_of_colour(ImDrawData* dd, ImU32 col) {
  std::vector<ImVec2> out;
  if (!dd) return out;
  for (int l = 0; l < dd->CmdListsCount; ++l) {
    const ImDrawList* dl = dd->CmdLists[l];
    for (const ImDrawVert& v : dl->VtxBuffer)
      if (v.col == col) out.push_back(v.pos);
  }
  return out;
}

std::optional<ImRect> bounds_of_colour_within(ImDrawData* dd, ImU32 col, const ImRect& within) {
  std::optional<ImRect> r;
  for (const ImVec2& v : vertices_of_colour(dd, col)) {
    // ImRect leaves out its right and bottom edges: with a right edge of 100, a vertex at x = 100
    // is skipped.
    if (!within.Contains(v)) continue;
    // The box starts at the first vertex, as an empty ImRect would pull in the point (0, 0).
    if (!r) r = ImRect(v, v);
    r->Add(v);
  }
  return r;
}

std::optional<ImRect> bounds_of_colour(ImDrawData* dd, ImU32 col) {
  return bounds_of_colour_within(dd, col, ImRect(-FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX));
}

void begin_fullscreen_window(const char* name) {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
  ImGui::Begin(name, nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBackground);
}

}  // namespace vtl::test
