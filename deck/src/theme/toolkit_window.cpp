#include "theme/toolkit_window.hpp"

namespace vtl {

void bring_window_to_front() { ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow()); }

bool window_hidden() { return ImGui::GetCurrentWindowRead()->Hidden; }

ImRect window_clip_rect() { return ImGui::GetCurrentWindowRead()->ClipRect; }

ImRect window_work_rect() { return ImGui::GetCurrentWindowRead()->WorkRect; }

void with_right_edge(float right, const std::function<void()>& body) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  const float saved_work = w->WorkRect.Max.x, saved_content = w->ContentRegionRect.Max.x;
  w->WorkRect.Max.x = w->ContentRegionRect.Max.x = right;
  body();
  w->WorkRect.Max.x = saved_work;
  w->ContentRegionRect.Max.x = saved_content;
}

void begin_group_at(ImVec2 pos) {
  ImGui::SetCursorScreenPos(pos);
  ImGui::BeginGroup();
  // A SameLine before the move would otherwise put the group's second item
  // back on the previous line's y; the group restores the outer line state.
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  w->DC.IsSameLine = false;
  w->DC.CursorPosPrevLine = pos;
  w->DC.CurrLineTextBaseOffset = 0.0f;
}

ImVec2 text_cursor() {
  const ImGuiWindow* w = ImGui::GetCurrentWindowRead();
  return ImVec2(w->DC.CursorPos.x, w->DC.CursorPos.y + w->DC.CurrLineTextBaseOffset);
}

}  // namespace vtl
