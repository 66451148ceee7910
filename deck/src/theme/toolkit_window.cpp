/*
 * Gives pages access to the toolkit's internal window and context records. The short getters act
 * on the current window, so they need one to be begun; the lookups by id or name also cope with a
 * window that does not exist. Nothing is stored here between calls, since all the state read or
 * changed belongs to the toolkit.
 */
#include "theme/toolkit_window.hpp"

#include <cfloat>

namespace vtl {

void bring_window_to_front() { ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow()); }

bool window_hidden() { return ImGui::GetCurrentWindowRead()->Hidden; }

bool window_skips_items() { return ImGui::GetCurrentWindowRead()->SkipItems; }

ImRect window_clip_rect() { return ImGui::GetCurrentWindowRead()->ClipRect; }

ImRect window_work_rect() { return ImGui::GetCurrentWindowRead()->WorkRect; }

void with_right_edge(float right, const std::function<void()>& body) {
  ImGuiWindow* w = ImGui::GetCurrentWindow();
  // Both edges move together: the toolkit takes the space left from the content region, but lays
  // out full-width items such as headers by the work rectangle.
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

// The label is hashed under the current id stack, so call this in the scope the field was placed
// in.
bool field_in_edit(const char* label) { return ImGui::GetActiveID() == ImGui::GetID(label); }

ImGuiID current_window_id() { return ImGui::GetCurrentWindowRead()->ID; }

std::optional<TypedField> typed_text_field() {
  const ImGuiContext* ctx = ImGui::GetCurrentContext();
  if (!ctx) return std::nullopt;
  const ImGuiContext& g = *ctx;
  // The text state keeps the id of the last edited field after it is left, hence the comparison
  // with the active item.
  if (g.ActiveId == 0 || g.ActiveId != g.InputTextState.ID || g.NavId != g.ActiveId || !g.NavWindow)
    return std::nullopt;
  ImGuiWindow* w = g.NavWindow;
  const ImRect rel = w->NavRectRel[g.NavLayer];
  if (rel.IsInverted()) return std::nullopt;
  return TypedField{ImGui::WindowRectRelToAbs(w, rel), w->ID, g.ActiveId};
}

std::vector<ScrollArea> scroll_areas_around(ImGuiID window) {
  std::vector<ScrollArea> out;
  // ScrollTarget.y is FLT_MAX while no scroll is pending.
  for (const ImGuiWindow* w = ImGui::FindWindowByID(window); w; w = w->ParentWindow)
    out.push_back({w->ID, w->Scroll.y, w->ScrollTarget.y < FLT_MAX ? w->ScrollTarget.y : w->Scroll.y, w->ScrollMax.y});
  return out;
}

bool scroll_window_to(ImGuiID window, float y) {
  ImGuiWindow* w = ImGui::FindWindowByID(window);
  if (w) ImGui::SetScrollY(w, y);
  return w != nullptr;
}

bool window_appearing(const char* name) {
  const ImGuiWindow* w = ImGui::FindWindowByName(name);
  return w && w->Appearing;
}

}  // namespace vtl
