/*
 * Draws a kit control, notes its rectangle under its text with note_control, and returns whether
 * it was tapped or, for the switch, changed.
 */
#include "ha/role_buttons.hpp"

#include <imgui.h>

namespace vtl {

bool ha_button(Role role, std::string_view text, const Palette& p) {
  const Response r = themed_button(role, text, p);
  note_control(text, r.rect);
  return was_tapped(r);
}

bool ha_primary_button(Role role, std::string_view text, const Palette& p) {
  const Response r = filled_button(role, text, p.accent, p.radius);
  note_control(text, r.rect);
  return was_tapped(r);
}

bool ha_switch_item(Role role, FlowRow& row, const Palette& p, bool& value, std::string_view label, float trailing,
                    float size) {
  // row.next takes the full width, trailing space included, before anything is drawn, so this sum
  // has to match what follows.
  row.next(52.0f + 8.0f + label_width(label, size) + trailing);
  ImGui::BeginGroup();
  const Response r = toggle_switch(role, value, p);
  note_control(label, r.rect);
  inline_label(label, size, p.muted);
  ImGui::EndGroup();
  if (trailing > 0) {
    ImGui::SameLine(0.0f, 0.0f);
    ImGui::Dummy(ImVec2(trailing, 1.0f));
  }
  return r.changed;
}

}  // namespace vtl
