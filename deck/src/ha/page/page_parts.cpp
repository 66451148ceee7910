/*
 * Small building blocks that the page's cards and editors share, drawn in ImGui's immediate mode.
 * The controls return what happened in this frame and keep no state, so the caller acts on the
 * result at once.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "ha/page/page_parts.hpp"

#include <imgui_internal.h>
#include <misc/cpp/imgui_stdlib.h>

#include "pages/page_kit.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets_internal.hpp"

namespace vtl::ha_page {

namespace {

constexpr const char* kGlyphDelete = "\xee\x97\x8d";  // U+E5CD

}  // namespace

void gap(float h) { ImGui::Dummy(ImVec2(0, h)); }

StyledText strong_text(std::string text, float size, Colour c) {
  StyledText t = sized_text(std::move(text), size, c);
  t.strong = true;
  return t;
}

void page_card(const Palette& p, const std::function<void(float)>& body) {
  gap(8);
  card_frame(plain_card(p), body);
}

// With height 20 the centre is 8 right and 10 down from the cursor, and the square spans 5 to 11
// across and 7 to 13 down. The position is read first because Dummy moves the cursor.
void selection_mark(Colour c, float height) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(16, height));
  const ImVec2 centre = at + ImVec2(8, height * 0.5f);
  kit::fill_rect(ImGui::GetWindowDrawList(), ImRect(centre - ImVec2(3, 3), centre + ImVec2(3, 3)), c, 0);
}

bool noted_field(const char* id, const char* hint, std::string& text, float width, ImGuiInputTextFlags flags) {
  ImGui::SetNextItemWidth(width);
  const bool edited = input_text_with_hint(id, hint, &text, flags);
  // Reads the rectangle of the last item, so it must directly follow the field. Callers also query
  // that item after the return, for instance for the end of an edit.
  note_control(id, ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
  return edited;
}

bool delete_glyph_button(Role role, const Palette& p, std::string_view hover) {
  kit::ButtonLook look;
  look.text = glyph_text(kGlyphDelete, p.bad, 16.0f);
  look.fill = p.well;
  look.outline = p.line;
  look.min = {30, 30};
  look.tooltip = hover;
  return kit::framed_button(role, look).tapped;
}

bool panel_header(const Palette& p, float inner, const char* title, const char* note, Role role, const char* button,
                  bool show_button) {
  const float right = ImGui::GetCursorScreenPos().x + inner;
  ImGui::BeginGroup();
  styled_label(strong_text(title, 16, p.strong));
  styled_label(sized_text(note, 12, p.muted), true);
  ImGui::EndGroup();
  bool tapped = false;
  // A hidden button leaves the result false.
  if (show_button) right_aligned(title, right, [&] { tapped = plain_button(role, button, p); });
  return tapped;
}

}  // namespace vtl::ha_page
