#include "app/field_follow.hpp"

#include <algorithm>
#include <cfloat>

#include "theme/context_memory.hpp"
#include "theme/widgets.hpp"

namespace vtl {

FieldFollow& field_follow(ImGuiContext* ctx) { return context_memory<FieldFollow>(ctx, "vtl-field-follow"); }

FieldPointer toolkit_field_pointer() {
  const ImGuiIO& io = ImGui::GetIO();
  const bool still = io.MouseDragMaxDistanceSqr[0] <= io.MouseDragThreshold * io.MouseDragThreshold;
  return FieldPointer{io.MouseClicked[0], io.MouseClickedPos[0], io.MouseReleased[0] && still, io.MousePos};
}

bool text_field_tapped(FieldFollow& ff, const std::optional<ImRect>& field, const FieldPointer& ptr) {
  if (ptr.pressed) ff.press_on_field = ff.field && ff.field->Contains(ptr.press_at);
  bool tapped = false;
  if (ptr.released) {
    tapped = ff.press_on_field && field && field->Contains(ptr.at);
    ff.press_on_field = false;
  }
  ff.field = field;
  return tapped;
}

float field_lift(const ImRect& field, float panel_top, float gap) {
  return std::max(field.Max.y + gap - panel_top, 0.0f);
}

std::optional<FocusedField> focused_text_field() {
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  if (!ctx) return std::nullopt;
  ImGuiContext& g = *ctx;
  // A field being typed into holds the active id and the navigation focus;
  // the toolkit keeps the focused item's rectangle for navigation.
  if (g.ActiveId == 0 || g.ActiveId != g.InputTextState.ID || g.NavId != g.ActiveId || !g.NavWindow)
    return std::nullopt;
  ImGuiWindow* w = g.NavWindow;
  const ImRect rel = w->NavRectRel[g.NavLayer];
  if (rel.IsInverted()) return std::nullopt;
  return FocusedField{ImGui::WindowRectRelToAbs(w, rel), w};
}

namespace {

// The panel where it stands: in the frame it appears it has no size yet.
std::optional<ImRect> settled_panel(const KeyboardState& kb) {
  if (!kb.open || !kb.panel) return std::nullopt;
  const ImGuiWindow* w = ImGui::FindWindowByName("##deck-keyboard");
  if (w && w->Appearing) return std::nullopt;
  return kb.panel;
}

}  // namespace

float keyboard_room(const KeyboardState& kb, float screen_bottom) {
  const std::optional<ImRect> panel = settled_panel(kb);
  return panel ? std::max(screen_bottom - panel->Min.y, 0.0f) : 0.0f;
}

void keep_field_above_panel(FieldFollow& ff, const KeyboardState& kb, const std::optional<FocusedField>& field,
                            std::uint64_t page_serial) {
  if (!kb.open) {
    for (const FieldFollow::Lift& l : ff.lifted)
      if (ImGuiWindow* w = ImGui::FindWindowByID(l.window); w && l.page_serial == page_serial)
        ImGui::SetScrollY(w, l.scroll_y);
    ff.lifted.clear();
    return;
  }
  const std::optional<ImRect> panel = settled_panel(kb);
  if (!field || !panel) return;
  // Nothing moves under a held pointer: the press that focused the field is
  // still down, and what slid under it would take its release as a tap.
  if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) return;
  float need = field_lift(field->rect, panel->Min.y);
  for (ImGuiWindow* w = field->window; w && need > 0.5f; w = w->ParentWindow) {
    // A scroll asked for earlier in this frame counts as done.
    const float from = w->ScrollTarget.y < FLT_MAX ? w->ScrollTarget.y : w->Scroll.y;
    const float step = std::min(need, w->ScrollMax.y - from);
    if (step <= 0.5f) continue;
    const bool known = std::any_of(ff.lifted.begin(), ff.lifted.end(),
                                   [&](const FieldFollow::Lift& l) { return l.window == w->ID; });
    if (!known) ff.lifted.push_back({w->ID, w->Scroll.y, page_serial});
    ImGui::SetScrollY(w, from + step);
    need -= step;
    request_repaint();
  }
}

}  // namespace vtl
