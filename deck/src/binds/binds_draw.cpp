/*
 * Wraps the widget kit for the binds page and the editor. Labels go through sized_text, and the
 * buttons draw first, then pass the rectangle from their response to note_control and return
 * whether they were tapped.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "binds/binds_draw.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "pages/page_kit.hpp"
#include "theme/widgets_internal.hpp"

namespace vtl::binds_ui {

void space(float px) { vspace(px); }

void row_label(std::string_view text, float size, Colour colour, float row_height) {
  const StyledText t = sized_text(std::string(text), size, colour);
  const ImVec2 ts = styled_text_size(t);
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  // The dummy reserves the full row, since text put straight on the draw list takes no layout
  // space. Text 18 px high in a 42 px row is then drawn 12 px down; text higher than the row
  // starts at its top.
  ImGui::Dummy(ImVec2(ts.x, std::max(row_height, ts.y)));
  draw_styled_text(ImGui::GetWindowDrawList(), t, pos + ImVec2(0.0f, std::max(0.0f, (row_height - ts.y) * 0.5f)));
  ImGui::SameLine();
}

void label(std::string_view text, float size, Colour colour, bool wrap) {
  styled_label(sized_text(std::string(text), size, colour), wrap);
}

bool chip(Role role, const Palette& p, std::string_view text, bool selected, std::string_view note,
          std::string_view hover) {
  kit::ButtonLook look = kit::choice_look(p, text, selected, 13.0f);
  look.tooltip = hover;
  const Response r = kit::framed_button(role, look);
  note_control(note.empty() ? text : note, r.rect);
  return r.tapped;
}

bool danger_button(Role role, const Palette& p, std::string_view text, std::string_view note) {
  kit::ButtonLook look;
  look.text = sized_text(std::string(text), 13.0f, p.bad);
  // Zero alpha leaves the button without a fill, so only its text and the weaker outline carry the
  // colour.
  look.fill = Colour{0, 0, 0, 0};
  look.outline = at_strength(p.bad, 0.45f);
  const Response r = kit::framed_button(role, look);
  note_control(note, r.rect);
  return r.tapped;
}

bool themed(Role role, const Palette& p, std::string_view text, std::string_view note) {
  const Response r = themed_button(role, text, p);
  note_control(note.empty() ? text : note, r.rect);
  return r.tapped;
}

bool filled(Role role, const Palette& p, std::string_view text, std::string_view note) {
  const Response r = filled_button(role, text, p.accent, p.radius);
  note_control(note.empty() ? text : note, r.rect);
  return r.tapped;
}

void note_box(std::string_view note) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // Reads the cursor and the item width of the coming box, so it must be called after the width is
  // set and before the box is drawn.
  note_control(note, ImRect(at, at + ImVec2(ImGui::CalcItemWidth(), ImGui::GetFrameHeight())));
}

void column(float width, const std::function<void()>& body) { width_column(width, body); }

}  // namespace vtl::binds_ui
