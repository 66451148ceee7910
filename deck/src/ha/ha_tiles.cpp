// The working part of the Home Assistant page: the view switcher and
// search, the three toggles, the notice row, the paged tile grid, and the
// requests of the cards applied after it.
#define IMGUI_DEFINE_MATH_OPERATORS
#include <imgui_internal.h>
#include <misc/cpp/imgui_stdlib.h>

#include <chrono>
#include <string>

#include "ha/entity.hpp"
#include "ha/ha.hpp"
#include "ha/ha_cards.hpp"
#include "ha/ha_page.hpp"
#include "ha/ha_tiles_model.hpp"
#include "pages/page_kit.hpp"
#include "pages/text_widgets.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets.hpp"
#include "theme/widgets_internal.hpp"
#include "util/text.hpp"
#include "util/unicode_case.hpp"

namespace vtl {

using namespace std::chrono_literals;

namespace {

constexpr const char* kLeft = "\xee\x97\x84";     // U+E5C4
constexpr const char* kRight = "\xee\x97\x88";    // U+E5C8
constexpr const char* kWarning = "\xee\x94\x9e";  // U+E51E

void gap(float h) { ImGui::Dummy(ImVec2(0, h)); }

// Draws the arrows and the view list only while no search is active; the search field is always
// there. ha.view_index must already lie inside views, since it is used as a subscript without a
// check.
void view_switcher(DeckApp& app, const Palette& p, const std::vector<HaPageView>& views, bool searching) {
  HaState& ha = app.ha;
  const UiLang lang = app.lang;
  if (!searching) {
    const bool several = views.size() >= 2;
    // The button call stands first in the condition, so the arrow is drawn even with a single
    // view, where a tap does nothing. Stepping wraps: with 5 views, back from 0 gives 4, and next
    // from 4 gives (4 + 1) % 5 = 0.
    if (was_tapped(nav_arrow_button(p, kLeft, several)) && several)
      ha.view_index = ha.view_index == 0 ? views.size() - 1 : ha.view_index - 1;
    // Reads the rectangle of the last item, so it has to follow the arrow before anything else is
    // drawn.
    note_control("ha view back", ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
    ImGui::SameLine();
    ImGui::BeginGroup();
    ImGui::SetNextItemWidth(280);
    const std::string& current = views[ha.view_index].label;
    if (begin_text_combo("##ha-view", current)) {
      for (std::size_t i = 0; i < views.size(); ++i) {
        const std::string entry = views[i].label + " · " + std::to_string(views[i].count);
        if (text_selectable(static_cast<int>(i), entry, i == ha.view_index)) ha.view_index = i;
      }
      ImGui::EndCombo();
    }
    // Counts from one: index 0 of 5 views reads "1 / 5". It comes after the list, so a pick made
    // there shows in the same frame.
    styled_label(sized_text(std::to_string(ha.view_index + 1) + " / " + std::to_string(views.size()), 10.5f, p.faint));
    ImGui::EndGroup();
    ImGui::SameLine();
    if (was_tapped(nav_arrow_button(p, kRight, several)) && several) ha.view_index = (ha.view_index + 1) % views.size();
    note_control("ha view next", ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
    ImGui::SameLine(0, 8);
  }
  ImGui::SetNextItemWidth(220);
  input_text_with_hint("##ha-search", tr(lang, "поиск по имени", "search by name"), &ha.search);
  note_control("ha search", ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
  // searching was worked out before the field was drawn, so this button appears in the frame after
  // the first typed letter.
  if (searching) {
    ImGui::SameLine();
    if (plain_button(tr(lang, "сбросить", "clear"), p)) ha.search.clear();
  }
}

void page_toggles(DeckApp& app, const Palette& p) {
  HaState& ha = app.ha;
  const UiLang lang = app.lang;
  FlowRow row;
  // Draws one button whose label tells what a tap will do, and returns true only on a tap. The
  // label is chosen first because the row needs its width before the button is placed; a flipped
  // flag changes the text from the next frame.
  const auto toggle = [&](bool& flag, const char* on_ru, const char* on_en, const char* off_ru, const char* off_en) {
    const char* label = flag ? tr(lang, on_ru, on_en) : tr(lang, off_ru, off_en);
    row.next(button_width(label, kit::body_text_size()));
    if (!plain_button(label, p)) return false;
    flag = !flag;
    return true;
  };
  toggle(ha.scenarios_open, "скрыть сценарии", "hide scenarios", "сценарии", "scenarios");
  toggle(ha.categories_open, "скрыть категории", "hide categories", "категории", "categories");
  // Showing or hiding tiles changes what each page holds, so the old page number would point at
  // other tiles.
  if (toggle(ha.show_unavailable, "скрыть недоступные", "hide unavailable", "недоступные", "unavailable"))
    ha.page_index = 0;
}

void notice_row(DeckApp& app, const Palette& p, Instant now) {
  HaState& ha = app.ha;
  // Nothing is said before the first reply. After it the row appears when the connection is down
  // or the data is older than 20000 ms; exactly 20000 still counts as fresh.
  if (!ha.loaded || (ha.connected && ha.age_ms <= 20000)) return;
  const UiLang lang = app.lang;
  std::string text;
  Colour colour = p.bad;
  // A lost connection takes precedence over stale data. The age is divided as an integer, so 25400
  // ms is shown as 25 whole seconds.
  if (ha.connected) {
    text = std::string(tr(lang, "данные устарели:", "data is stale:")) + " " +
           ha_duration_text(lang, static_cast<double>(ha.age_ms / 1000));
    colour = p.warn;
  } else {
    text = ha.states_error.empty()
               ? std::string(tr(lang, "нет связи с home assistant", "no connection to home assistant"))
               : ellipsize(ha.states_error, 140);
  }
  gap(8);
  card_frame(plain_card(p), [&](float inner) {
    const float right = ImGui::GetCursorScreenPos().x + inner;
    styled_label(glyph_text(kWarning, p.warn, 17));
    ImGui::SameLine();
    inline_label(text, 12.5f, colour);
    bool retry = false;
    right_aligned("ha-banner", right, [&] { retry = plain_button(tr(lang, "обновить", "retry"), p); });
    if (retry) {
      // If a fetch is already running, refresh_ha_states returns without touching this time, and
      // being 30 s back it keeps the next poll due. A fetch that does start overwrites it with
      // now.
      ha.requested_at = now - 30s;
      refresh_ha_states(app, now);
    }
  });
  gap(6);
}

void group_header(const Palette& p, const std::string& domain, std::size_t count, UiLang lang) {
  StyledText label = sized_text(unicode_lower(ha_domain_label(domain, lang)), 11, p.faint);
  label.letter_spacing = 1.2f;
  styled_label(label);
  ImGui::SameLine();
  inline_label(std::to_string(count), 10, p.faint);
}

void empty_view(const Palette& p, UiLang lang, bool searching, bool category) {
  const char* text = searching  ? tr(lang, "ничего не найдено", "nothing found")
                     : category ? tr(lang, "категория пуста. откройте «весь дом» и добавьте плитки через меню на карточке.",
                                     "this category is empty. open “whole home” and add tiles from the card menu.")
                                : tr(lang, "в этой комнате пока нет устройств", "no devices in this room yet");
  gap(8);
  card_frame(plain_card(p), [&](float) { styled_label(sized_text(text, 13.5f, p.muted), true); });
}

}  // namespace

// Builds the view model twice: once to learn whether a search is active, and again after the
// switcher, search field and toggles may have changed its inputs. Cards only write into requests,
// which are applied after the grid, so the lists being drawn do not change under the loop.
void draw_ha_views_and_tiles(DeckApp& app, const Palette& p, const HaStatusLine& status,
                             const std::vector<HaCategory>& menu_categories, Instant now) {
  HaState& ha = app.ha;
  const UiLang lang = app.lang;
  const HaTileSource source{ha.entities, ha.areas, ha.views, ha.categories, status.favorites, ha.show_unavailable};
  const bool searching = !ha_view_model(ha.view_cache, source, ha.entities, ha.view_index, ha.search, lang).needle.empty();

  gap(8);
  view_switcher(app, p, ha.view_cache.model.views, searching);
  page_toggles(app, p);
  gap(6);
  notice_row(app, p, now);

  // The switcher may have moved the selection; the tiles follow it.
  const HaViewModel& model = ha_view_model(ha.view_cache, source, ha.entities, ha.view_index, ha.search, lang);
  const HaPageView& view = model.views[model.view];
  const std::vector<std::uint32_t>& selection = model.selection;
  const bool in_category = model.in_category;
  // Runs on the final selection, so the page range used for the copies below matches the current
  // view, search and toggles.
  const HaTilePage page = settle_ha_tile_page(ha, selection.size());
  // Only the page's tiles are copied; indices below are into these copies.
  const std::vector<HaEntity> tiles = ha_tile_copies(ha.entities, selection, page.first, page.count, ha.pending, now);

  HaTileRequests requests;
  if (selection.empty()) {
    empty_view(p, lang, !model.needle.empty(), in_category);
  } else {
    // The tiles were copied above, so a page change made here shows in the next frame.
    if (page.pages >= 2) {
      gap(4);
      ha_tile_pager(p, ha.page_index, page.pages, selection.size(), lang);
      gap(2);
    }
    // Must be at least 1, because the row loop advances by it.
    const int columns = ha_grid_columns(ImGui::GetContentRegionAvail().x);
    const std::optional<std::size_t> category_tab =
        in_category ? std::optional<std::size_t>(view.index) : std::nullopt;
    for (const HaTileGroup& group : group_ha_tiles(tiles, 0, tiles.size())) {
      gap(4);
      group_header(p, group.domain, group.tiles.size(), lang);
      // With 7 tiles in 3 columns the rows start at 0, 3 and 6, and the last one holds a single
      // tile.
      for (std::size_t row = 0; row < group.tiles.size(); row += static_cast<std::size_t>(columns)) {
        // Every table is named "row", so the index of its first tile keeps the rows apart. Index 0
        // is pushed as -1, which no other index can equal.
        ImGui::PushID(group.tiles[row] == 0 ? -1 : static_cast<int>(group.tiles[row]));
        if (ImGui::BeginTable("row", columns, ImGuiTableFlags_SizingStretchSame)) {
          for (int col = 0; col < columns; ++col) {
            ImGui::TableNextColumn();
            const std::size_t at = row + static_cast<std::size_t>(col);
            // Skips only this cell: the columns stay equally wide, so a short last row lines up
            // with the rows above.
            if (at >= group.tiles.size()) continue;
            const HaEntity& e = tiles[group.tiles[at]];
            const bool active = ha_entity_is_active(e.entity_id, e.state);
            CardLook look;
            look.fill = p.card;
            look.border = ha_card_outline(p, active);
            look.margin = ImVec4(14, 14, 14, 14);
            // Measured inside the cell, so this is the column's width and not the window's.
            const float width = ha_card_width(ImGui::GetContentRegionAvail().x);
            card_frame(look, [&](float) {
              const HaCardContext context{e,     width,        active ? p.accent : p.faint,
                                          active, p,           lang,
                                          status.favorites, category_tab, menu_categories,
                                          app.config.light_colors, app.config.cover_one_button, requests,
                                          now};
              draw_ha_entity_card(context);
            });
          }
          // Dear ImGui wants EndTable only when BeginTable returned true, while PopID below has to
          // run either way.
          ImGui::EndTable();
        }
        ImGui::PopID();
        gap(8);
      }
    }
  }
  apply_ha_tile_requests(app, requests, now);
}

}  // namespace vtl
