#include "app/field_follow.hpp"

#include <algorithm>

#include "theme/context_memory.hpp"
#include "theme/hand.hpp"
#include "theme/toolkit_window.hpp"
#include "theme/widgets.hpp"

namespace vtl {

FieldFollow& field_follow(ImGuiContext* ctx) { return context_memory<FieldFollow>(ctx, "vtl-field-follow"); }

bool text_field_tapped(FieldFollow& ff, const std::optional<FocusedField>& field, const Hand& h, FieldFrame now) {
  // The hand says where the press went down and whether it tapped, not
  // which field had the focus then: that is kept at the click the toolkit
  // sees, where it moves the focus.
  if (now.pressed) ff.focused_at_press = ff.field && ff.field->Contains(h.at);
  bool tapped = false;
  if (now.lifted) {
    tapped = ff.focused_at_press && field &&
             is_tap(h, TapAsk{field->id, true, field->rect.Contains(h.last), false});
    ff.focused_at_press = false;
  }
  ff.field = field ? std::optional<ImRect>(field->rect) : std::nullopt;
  return tapped;
}

FieldFrame toolkit_field_frame() {
  return FieldFrame{ImGui::IsMouseClicked(ImGuiMouseButton_Left), ImGui::IsMouseReleased(ImGuiMouseButton_Left)};
}

float field_lift(const ImRect& field, float panel_top, float gap) {
  return std::max(field.Max.y + gap - panel_top, 0.0f);
}

std::optional<FocusedField> focused_text_field() {
  const std::optional<TypedField> f = typed_text_field();
  if (!f) return std::nullopt;
  return FocusedField{f->rect, f->window, f->id};
}

namespace {

// The panel where it stands: in the frame it appears it has no size yet.
std::optional<ImRect> settled_panel(const KeyboardState& kb) {
  if (!kb.open || !kb.panel || window_appearing("##deck-keyboard")) return std::nullopt;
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
      if (l.page_serial == page_serial) scroll_window_to(l.window, l.scroll_y);
    ff.lifted.clear();
    return;
  }
  const std::optional<ImRect> panel = settled_panel(kb);
  if (!field || !panel) return;
  // Nothing moves under a held pointer: the press that focused the field is
  // still down, and what slid under it would take its release as a tap.
  if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) return;
  float need = field_lift(field->rect, panel->Min.y);
  for (const ScrollArea& area : scroll_areas_around(field->window)) {
    if (need <= 0.5f) break;
    // A scroll asked for earlier in this frame counts as done.
    const float step = std::min(need, area.max_y - area.heading_y);
    if (step <= 0.5f) continue;
    const bool known = std::any_of(ff.lifted.begin(), ff.lifted.end(),
                                   [&](const FieldFollow::Lift& l) { return l.window == area.window; });
    if (!known) ff.lifted.push_back({area.window, area.scroll_y, page_serial});
    scroll_window_to(area.window, area.heading_y + step);
    need -= step;
    request_repaint();
  }
}

}  // namespace vtl
