/*
 * Turns a card's context into drawn controls, queued calls and marked rectangles. The label and
 * button helpers add the palette, the language and the sizes, and leave the drawing to the theme's
 * widgets. A body draws a control, may mark where it stands, and on a tap or a commit calls queue,
 * which appends to c.out.calls, so the calls keep the order they were made in.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "ha/cards/card_parts.hpp"

#include <imgui_internal.h>

#include <algorithm>

#include "ha/entity.hpp"
#include "pages/page_kit.hpp"

namespace vtl::ha_card {

void same_line(float gap) { ImGui::SameLine(0.0f, gap); }

void label_at(std::string text, float size, Colour c) { styled_label(sized_text(std::move(text), size, c)); }

void row_label(std::string text, float size, Colour c) {
  same_line();
  inline_label(text, size, c);
}

// With 300 wanted, 280 left on the row, a label of 30 and a spacing of 8, the result is min(300,
// 280 - 38) = 242. The floor of 40 wins even where the row is too short for it.
float slider_width(float wanted, std::string_view after, float after_size) {
  const float label = after.empty() ? 0.0f : label_width(after, after_size) + ImGui::GetStyle().ItemSpacing.x;
  return std::max(std::min(wanted, ImGui::GetContentRegionAvail().x - label), 40.0f);
}

void queue(const HaCardContext& c, HaControl control, const HaControlInput& in) {
  c.out.calls.push_back(ha_card_call(c.entity, control, in));
}

// Reads the rectangle of ImGui's last item, so it has to run before anything else is drawn.
void note_last(const HaCardContext& c, std::string_view what) {
  note_control(c.entity.entity_id + " " + std::string(what), ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
}

void note_slider(const HaCardContext& c, std::string_view what, const SliderOutcome& slider) {
  note_control(c.entity.entity_id + " " + std::string(what), slider.track);
}

bool icon(const HaCardContext& c, const char* role, const char* glyph, bool lit, const char* ru, const char* en) {
  return card_icon_button(Role(role), c.p, glyph, lit, tr(c.lang, ru, en));
}

Response power_pill(Role role, const Palette& p, bool on, UiLang lang, float width) {
  kit::ButtonLook look;
  const char* caption = on ? tr(lang, "выключить", "turn off") : tr(lang, "включить", "turn on");
  look.text = sized_text(caption, 14.5f, on ? p.accent : p.ink);
  look.fill = on ? at_strength(p.accent, 0.16f) : p.well;
  look.outline = on ? at_strength(p.accent, 0.55f) : p.line_strong;
  look.min = {std::clamp(width, 120.0f, 200.0f), 38};
  return kit::framed_button(role, look);
}

void state_text(const HaCardContext& c) { row_label(ha_state_text(c.entity, c.lang), 11.5f, c.p.faint); }

}  // namespace vtl::ha_card
