// A select's row: a button with the current option that opens the list of
// its options; choosing one sends it.
#include <imgui.h>

#include "ha/cards/bodies.hpp"
#include "ha/cards/card_parts.hpp"
#include "ha/cards/card_values.hpp"
#include "ha/entity.hpp"
#include "pages/page_kit.hpp"

namespace vtl::ha_card {

namespace {

constexpr const char* kSelect = "\xee\xa3\xa9";  // U+E8E9

}  // namespace

void select_body(const HaCardContext& c) {
  styled_label(glyph_text(kSelect, c.p.faint, 16));
  same_line();
  kit::ButtonLook look;
  look.text = sized_text(ha_state_text(c.entity, c.lang), 14, c.p.ink);
  look.fill = c.p.well;
  look.outline = c.p.line;
  if (kit::framed_button(Role("options"), look).tapped) ImGui::OpenPopup("options");
  note_last(c, "select");
  if (!ImGui::BeginPopup("options")) return;
  const auto options = ha_select_options(c.entity);
  if (options.empty()) label_at(tr(c.lang, "нет вариантов", "no options"), 11.5f, c.p.muted);
  // Buttons as wide as their words, as the card's category menu has them:
  // the list measures what it holds and a finger meets what it reads.
  ItemKeys keys;
  for (const std::string& o : options) {
    bool chosen = false;
    {
      const ItemScope scope(keys.next(o));
      chosen = choice_button(Role("option"), c.p, o, o == c.entity.state);
      note_last(c, "option " + o);
    }
    if (chosen) {
      queue(c, HaControl::SelectOption, {.option = o});
      ImGui::CloseCurrentPopup();
    }
  }
  ImGui::EndPopup();
}

}  // namespace vtl::ha_card
