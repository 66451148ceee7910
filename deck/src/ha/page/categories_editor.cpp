// The categories editor: a name field, the entity count, moves and delete
// per category, and a field to add one.
#define IMGUI_DEFINE_MATH_OPERATORS
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "ha/page/categories.hpp"
#include "app/deck_app.hpp"
#include "ha/page/page_cards.hpp"
#include "ha/page/page_parts.hpp"
#include "pages/page_kit.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets.hpp"
#include "theme/widgets_internal.hpp"

namespace vtl {

using namespace ha_page;

namespace {

constexpr const char* kGlyphLeft = "\xee\x97\x84";   // U+E5C4
constexpr const char* kGlyphRight = "\xee\x97\x88";  // U+E5C8

}  // namespace

void draw_ha_categories_editor(DeckApp& app, const Palette& p, Instant now) {
  HaState& ha = app.ha;
  const UiLang lang = app.lang;
  std::vector<HaCategory> copy = ha.categories;
  HaCategoryRequests r;
  // The two panels can be open together; each keeps its controls apart.
  const ItemScope panel("categories");
  page_card(p, [&](float inner) {
    if (panel_header(p, inner, tr(lang, "категории", "categories"),
                     tr(lang, "порядок вкладок и порядок плиток внутри них.", "tab order and tile order inside each one."),
                     Role("done"), tr(lang, "готово", "done"), true))
      ha.categories_open = false;
    gap(6);
    const std::size_t count = copy.size();
    ItemKeys keys;
    for (std::size_t i = 0; i < count; ++i) {
      // Keyed by the category's id: its name field keeps the typing while
      // the rows around it move.
      const ItemScope scope(keys.next(copy[i].id));
      r.renamed |= noted_field("##category", "", copy[i].name, 220);
      r.name_left |= ImGui::IsItemDeactivatedAfterEdit();
      inline_label(std::to_string(copy[i].entities.size()), 11, p.faint);
      ImGui::SameLine();
      if (mini_icon_button(Role("move left"), p, kGlyphLeft, tr(lang, "левее", "move left"), i > 0)) r.swap = {i, i - 1};
      ImGui::SameLine();
      if (mini_icon_button(Role("move right"), p, kGlyphRight, tr(lang, "правее", "move right"), i + 1 < count))
        r.swap = {i, i + 1};
      ImGui::SameLine();
      if (delete_glyph_button(Role("delete"), p, "")) r.remove = i;
    }
    noted_field("##new-category", tr(lang, "новая категория", "new category"), ha.new_category, 240);
    ImGui::SameLine();
    if (plain_button(Role("add category"), tr(lang, "добавить", "add"), p)) r.added = add_ha_category(copy, ha.new_category);
  });
  apply_ha_category_requests(app, std::move(copy), r, now);
}

}  // namespace vtl
