#include "support/draw_readback.hpp"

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

std::optional<ImRect> bounds_of_colour(ImDrawData* dd, ImU32 col) {
  auto vs = vertices_of_colour(dd, col);
  if (vs.empty()) return std::nullopt;
  ImRect r(vs[0], vs[0]);
  for (const ImVec2& v : vs) r.Add(v);
  return r;
}

void begin_fullscreen_window(const char* name) {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
  ImGui::Begin(name, nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBackground);
}

}  // namespace vtl::test
