/*
 * Draws the tile area of the page and then applies what the cards asked for.
 * draw_ha_views_and_tiles gets the view model, draws the switcher and toggles, gets the model
 * again, and settles the page before the groups and shown entities are built from it. Cards put
 * their wishes into one HaTileRequests, applied after the last card because that may edit the
 * lists the model, groups and tiles were made from.
 */
#include "ha/tiles/tile_grid.hpp"

#include <imgui.h>

#include <optional>
#include <string>

#include "app/deck_app.hpp"
#include "ha/cards/card.hpp"
#include "ha/domains.hpp"
#include "ha/entity.hpp"
#include "ha/page/status.hpp"
#include "ha/tiles/tile_edits.hpp"
#include "ha/tiles/tile_page.hpp"
#include "ha/tiles/view_switcher.hpp"
#include "pages/page_kit.hpp"
#include "theme/widgets.hpp"
#include "util/unicode_case.hpp"

namespace vtl {

namespace {

constexpr const char* kLeft = "\xee\x97\x84";   // U+E5C4
constexpr const char* kRight = "\xee\x97\x88";  // U+E5C8

void gap(float h) { ImGui::Dummy(ImVec2(0, h)); }

void group_header(const Palette& p, const std::string& domain, std::size_t count, UiLang lang) {
  StyledText label = sized_text(unicode_lower(ha_domain_label(domain, lang)), 11, p.faint);
  label.letter_spacing = 1.2f;
  styled_label(label);
  ImGui::SameLine();
  inline_label(std::to_string(count), 10, p.faint);
}

// A search comes before the category in the choice of text, so a search without hits inside a
// category says nothing was found, not that the category is empty.
void empty_view(const Palette& p, UiLang lang, bool searching, bool category) {
  const char* text = searching  ? tr(lang, "ничего не найдено", "nothing found")
                     : category ? tr(lang, "категория пуста. откройте «весь дом» и добавьте плитки через меню на карточке.",
                                     "this category is empty. open “whole home” and add tiles from the card menu.")
                                : tr(lang, "в этой комнате пока нет устройств", "no devices in this room yet");
  gap(8);
  card_frame(plain_card(p), [&](float) { styled_label(sized_text(text, 13.5f, p.muted), true); });
}

const HaViewModel& view_model(DeckApp& app, const HaFavorites& favorites) {
  HaState& ha = app.ha;
  const HaTileSource source{ha.entities, ha.areas, ha.views, ha.categories, favorites.list, ha.show_unavailable};
  const HaSourceRevisions revisions{ha.entities.revision(), ha.areas.revision(), ha.views.revision(),
                                    ha.categories.revision(), favorites.revision};
  return ha_view_model(ha.view_cache, source, ha.entities.index(), revisions, ha.view_index, ha.search, app.lang);
}

}  // namespace

void ha_tile_pager(const Palette& p, std::uint64_t& index, std::size_t pages, std::size_t tiles, UiLang lang) {
  // index counts from 0 and is unsigned, so the test beside the tap keeps it from wrapping at the
  // first page. The label after it shows the changed number at once, while the tiles of this frame
  // were already picked for the old page.
  if (nav_arrow_button(Role("previous page"), p, kLeft, index > 0).tapped && index > 0) --index;
  ImGui::SameLine();
  inline_label(ha_pager_position(index, pages), 12, p.muted);
  ImGui::SameLine();
  // Comparing index + 1 avoids pages - 1, which would wrap for 0 pages. With 3 pages, index 2
  // gives 3 < 3 and stays.
  if (nav_arrow_button(Role("next page"), p, kRight, index + 1 < pages).tapped && index + 1 < pages) ++index;
  ImGui::SameLine();
  inline_label(ha_pager_count(tiles, lang), 10.5f, p.faint);
}

void draw_ha_views_and_tiles(DeckApp& app, const Palette& p, Instant now) {
  HaState& ha = app.ha;
  const UiLang lang = app.lang;
  const HaFavorites favorites = ha_favorites(app);
  const bool searching = !view_model(app, favorites).needle.empty();

  gap(8);
  draw_ha_view_switcher(app, p, ha.view_cache.model.views, searching);
  draw_ha_page_toggles(app, p);
  gap(6);
  draw_ha_notice_row(app, p, now);

  // The switcher may have moved the selection; the tiles follow it.
  const HaViewModel& model = view_model(app, favorites);
  const HaPageView& view = model.views[model.view];
  const std::vector<std::uint32_t>& selection = model.selection;
  const bool in_category = model.in_category;
  const HaTilePage page = settle_ha_tile_page(ha, selection.size());
  const std::vector<HaTileGroup>& groups =
      ha_page_groups(ha.page_groups, ha.entities, selection, model.selection_revision, page);
  const std::vector<const HaEntity*>& tiles =
      ha.shown.update(ha.entities, selection, page.first, page.count, ha.pending, now);

  HaTileRequests requests;
  if (selection.empty()) {
    // The needle is read from the second model, the one the empty selection came from, not from
    // the earlier searching flag.
    empty_view(p, lang, !model.needle.empty(), in_category);
  } else {
    if (page.pages >= 2) {
      gap(4);
      ha_tile_pager(p, ha.page_index, page.pages, selection.size(), lang);
      gap(2);
    }
    const float available = ImGui::GetContentRegionAvail().x;
    const int columns = ha_grid_columns(available);
    // Equal columns laid out by hand: a table's identity would come from
    // its row, and a card's controls with it.
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    // With 620 available, a spacing of 10 and 3 columns this is (620 - 20) / 3 = 200. columns has
    // to be 1 or more, here and as the row step below.
    const float column_width = (available - spacing * float(columns - 1)) / float(columns);
    const std::optional<std::size_t> category_tab =
        in_category ? std::optional<std::size_t>(view.index) : std::nullopt;
    for (const HaTileGroup& group : groups) {
      gap(4);
      group_header(p, group.domain, group.tiles.size(), lang);
      for (std::size_t row = 0; row < group.tiles.size(); row += static_cast<std::size_t>(columns)) {
        for (int col = 0; col < columns; ++col) {
          const std::size_t at = row + static_cast<std::size_t>(col);
          // The last row may be short: 5 tiles in 2 columns start rows at 0, 2 and 4, and the last
          // one stops after one card.
          if (at >= group.tiles.size()) break;
          if (col > 0) ImGui::SameLine(0, spacing);
          // Groups hold places in the whole selection, while tiles and the keys start at the
          // page's first one: place 26 on a page starting at 24 is entry 2.
          const std::size_t on_page = group.tiles[at] - page.first;
          const HaEntity& e = *tiles[on_page];
          // e may be the copy with pending changes laid over, so the outline and accent colour
          // follow that copy rather than the stored state.
          const bool active = ha_entity_is_active(e.entity_id, e.state);
          CardLook look;
          look.fill = p.card;
          look.border = ha_card_outline(p, active);
          look.margin = ImVec4(14, 14, 14, 14);
          in_column(0, column_width, [&] {
            const float width = ha_card_width(column_width);
            card_frame(look, [&](float) {
              const HaCardContext context{e,      ha.page_groups.keys[on_page],
                                          width,  active ? p.accent : p.faint,
                                          active, p,
                                          lang,   favorites.list,
                                          category_tab, ha.categories,
                                          app.config.light_colors, app.config.cover_one_button,
                                          requests, now};
              draw_ha_entity_card(context);
            });
          });
        }
        gap(8);
      }
    }
  }
  apply_ha_tile_requests(app, requests, now);
}

}  // namespace vtl
