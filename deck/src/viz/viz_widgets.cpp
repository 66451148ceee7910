/*
 * Draws the option chips, labels, gaps and wrapped notes of the visualizer's cards. The row pieces
 * give their width to the FlowRow first and draw afterwards, so each measures its styled text
 * before drawing it.
 */
#include "viz/viz_widgets.hpp"

#include <algorithm>
#include <string>

#include "theme/widgets_internal.hpp"

namespace vtl {

bool viz_chip(Role role, FlowRow& row, const Palette& p, std::string_view text, bool selected, float size,
              float min_h, std::string_view note_as) {
  kit::ButtonLook look;
  look.text = sized_text(std::string(text), size, selected ? p.strong : p.muted);
  look.fill = selected ? p.accent_soft : p.well;
  look.outline = selected ? p.accent : p.line;
  look.rounding = std::clamp(p.radius, 0.0f, 40.0f) * 0.5f;
  look.min = ImVec2(0, min_h);
  const ImVec2 pad = kit::style_extras().button_padding;
  // The text width plus the padding on both sides has to be known here, before framed_button draws
  // the chip.
  row.next(styled_text_size(look.text).x + 2 * pad.x);
  const Response r = kit::framed_button(role, look);
  // An empty note_as falls back to the visible text; id_chips passes a prefixed id instead, so the
  // noted name does not change with the language.
  note_control(note_as.empty() ? text : note_as, r.rect);
  return r.tapped;
}

void viz_row_label(FlowRow& row, std::string_view text, float size, Colour colour) {
  // As tall as the chips beside it, the text centred on them.
  const StyledText t = sized_text(std::string(text), size, colour);
  const ImVec2 ts = styled_text_size(t);
  row.next(ts.x);
  const ImRect r = kit::reserve(ImVec2(ts.x, std::max(kit::style_extras().min_control_height, 30.0f)));
  draw_styled_text_at(ImGui::GetWindowDrawList(), t, ImVec2(r.Min.x, r.GetCenter().y), ImVec2(0, 0.5f));
}

void viz_row_space(FlowRow& row, float w) {
  row.next(w);
  ImGui::Dummy(ImVec2(w, 1));
}

void wrapped_note(std::string_view text, Colour colour, float width, float size) {
  const StyledText t = sized_text(std::string(text), size, colour);
  // At least one font size wide, so a card with no room left still gives the wrap a positive
  // width.
  const float w = std::max(std::min(width, ImGui::GetContentRegionAvail().x), size);
  for (std::string_view line : wrap_styled_text(t, w)) styled_label(sized_text(std::string(line), size, colour));
}

}  // namespace vtl
