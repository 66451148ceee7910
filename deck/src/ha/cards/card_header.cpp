// A card's header: the domain's glyph, the name and subtitle, and at the
// right the category menu, the moves inside a category and the star.
#define IMGUI_DEFINE_MATH_OPERATORS
#include <imgui_internal.h>

#include <algorithm>

#include "ha/cards/card.hpp"
#include "ha/cards/card_parts.hpp"
#include "ha/cards/card_values.hpp"
#include "ha/domains.hpp"
#include "ha/entity.hpp"
#include "pages/page_kit.hpp"
#include "theme/style.hpp"
#include "theme/toolkit_items.hpp"

namespace vtl {

namespace {

constexpr const char* kStar = "\xef\x82\x9a";  // U+F09A
constexpr const char* kMenu = "\xee\x89\x9d";  // U+E25D

}  // namespace

// The lists are only read here: a tap leaves a move, a favourite toggle or a category assignment
// in c.out, each with the entity's id. The text is drawn first, in the width that remains beside
// the controls.
void draw_ha_card_header(const HaCardContext& c) {
  const float start = ImGui::GetCursorScreenPos().x;
  const float right = start + c.width;
  styled_label(glyph_text(ha_domain_glyph(ha_entity_domain(c.entity.entity_id)), c.state_colour, 22));
  ha_card::same_line();
  // 196 is kept for the controls at the right, and the text gets the rest but no less than 60. In
  // a card 400 wide with the cursor 30 past its start that is 400 - 30 - 196 = 174.
  const float column = std::max(right - ImGui::GetCursorScreenPos().x - 196, 60.0f);
  ImGui::BeginGroup();
  StyledText name = sized_text(one_line_ellipsized(ha_entity_name(c.entity), 40), 15, c.p.strong);
  name.strong = true;
  // The cut to 40 characters sets no limit in pixels, so the clip keeps a wide name or subtitle
  // from running under the controls. It has to be popped before those are drawn.
  ImGui::PushClipRect(ImGui::GetCursorScreenPos(), ImGui::GetCursorScreenPos() + ImVec2(column, 60), true);
  styled_label(name);
  styled_label(sized_text(ha_card_subtitle(c.entity, c.lang), 10, c.p.faint));
  ImGui::PopClipRect();
  ImGui::EndGroup();
  right_aligned(("hdr" + c.entity.entity_id).c_str(), right, [&] {
    const std::string& id = c.entity.entity_id;
    // Left to right: the category menu, move up, move down, the star.
    bool menu_tapped = false;
    {
      const ScopedTextSize glyph(15, FontFamily::Material);
      ImGui::PushStyleColor(ImGuiCol_Text, im_colour_vec(c.p.faint));
      menu_tapped = toolkit_button((std::string(kMenu) + "##category-menu").c_str());
      ImGui::PopStyleColor();
    }
    ha_card::note_last(c, "menu");
    if (menu_tapped) ImGui::OpenPopup("category");
    if (c.category_tab && *c.category_tab < c.categories.size()) {
      const auto& list = c.categories[*c.category_tab].entities;
      const auto it = std::find(list.begin(), list.end(), id);
      if (it != list.end()) {
        // In a list of three the button's last argument is false for the move up at p = 0 and for
        // the move down at p = 2, as 2 + 1 < 3 fails.
        const auto p = static_cast<std::size_t>(it - list.begin());
        ha_card::same_line();
        if (mini_icon_button(Role("move up"), c.p, ha_card::kOpen, tr(c.lang, "выше", "move up"), p > 0))
          c.out.move = HaTileMove{id, *c.category_tab, -1};
        ha_card::same_line();
        if (mini_icon_button(Role("move down"), c.p, ha_card::kClose, tr(c.lang, "ниже", "move down"),
                             p + 1 < list.size()))
          c.out.move = HaTileMove{id, *c.category_tab, +1};
      }
    }
    ha_card::same_line();
    const bool favourite = std::find(c.favorites.begin(), c.favorites.end(), id) != c.favorites.end();
    kit::ButtonLook star;
    star.text = glyph_text(kStar, favourite ? c.p.warn : c.p.faint, 15);
    if (kit::framed_button(Role("favourite"), star).tapped) c.out.favorite_toggle = id;
    ha_card::note_last(c, "star");
    if (ImGui::BeginPopup("category")) {
      styled_label(caption_text(tr(c.lang, "категория", "category"), c.p.faint));
      bool in_any = false;
      ItemKeys keys;
      for (const HaCategory& cat : c.categories) {
        const bool in = std::find(cat.entities.begin(), cat.entities.end(), id) != cat.entities.end();
        in_any = in_any || in;
        // The choices share one role, so the category's id has to tell their items apart.
        const ItemScope scope(keys.next(cat.id));
        if (choice_button(Role("category"), c.p, cat.name, in)) {
          // A filled optional names the category to put the entity in; the empty one below takes
          // it out. Tapping the category it is already in sends the same assignment again, not a
          // removal.
          c.out.category_assignment = std::pair{id, std::optional<std::string>(cat.id)};
          ImGui::CloseCurrentPopup();
        }
      }
      if (c.categories.empty()) ha_card::label_at(tr(c.lang, "создайте категорию выше", "create a category above"), 11.5f, c.p.muted);
      if (in_any && plain_button(Role("no category"), tr(c.lang, "убрать из категории", "remove from category"), c.p)) {
        c.out.category_assignment = std::pair{id, std::optional<std::string>()};
        ImGui::CloseCurrentPopup();
      }
      ImGui::EndPopup();
    }
  });
}

}  // namespace vtl
