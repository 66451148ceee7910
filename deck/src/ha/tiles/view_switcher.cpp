/*
 * Draws the controls above the tiles and writes the user's choices straight into the shared
 * HaState. The switcher changes the view index and the search text, the toggles flip their flags,
 * and the notice row can ask for fresh states. Nothing here derives the views or tiles again; the
 * switcher draws from the list it is handed, so a choice shows in the tiles once the model is next
 * derived from that state.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "ha/tiles/view_switcher.hpp"

#include <imgui_internal.h>
#include <misc/cpp/imgui_stdlib.h>

#include <chrono>
#include <string>

#include "app/deck_app.hpp"
#include "ha/entity.hpp"
#include "ha/ha.hpp"
#include "pages/page_kit.hpp"
#include "pages/text_widgets.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets.hpp"
#include "theme/widgets_internal.hpp"
#include "util/text.hpp"

namespace vtl {

using namespace std::chrono_literals;

namespace {

constexpr const char* kLeft = "\xee\x97\x84";     // U+E5C4
constexpr const char* kRight = "\xee\x97\x88";    // U+E5C8
constexpr const char* kWarning = "\xee\x94\x9e";  // U+E51E

}  // namespace

void draw_ha_view_switcher(DeckApp& app, const Palette& p, const std::vector<HaPageView>& views, bool searching) {
  HaState& ha = app.ha;
  const UiLang lang = app.lang;
  if (!searching) {
    const bool several = views.size() >= 2;
    // Both arrows wrap around: with 4 views, back from 0 goes to 3 and next from 3 goes to 0. With
    // a single view a tap changes nothing.
    if (nav_arrow_button(Role("previous view"), p, kLeft, several).tapped && several)
      ha.view_index = ha.view_index == 0 ? views.size() - 1 : ha.view_index - 1;
    note_control("ha view back", ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
    ImGui::SameLine();
    // The group makes the combo and the position text under it one item, so the next arrow lands
    // beside both.
    ImGui::BeginGroup();
    ImGui::SetNextItemWidth(280);
    // The index is not checked here. It relies on ha_view_model, which sets an index past the end
    // to 0 and keeps at least the home entry.
    const std::string& current = views[ha.view_index].label;
    if (begin_text_combo("##ha-view", current)) {
      ItemKeys keys;
      for (std::size_t i = 0; i < views.size(); ++i) {
        const std::string entry = views[i].label + " · " + std::to_string(views[i].count);
        // The item's identity comes from the view's key and not its label, which changes with the
        // language and the count.
        const ItemScope scope(keys.next(views[i].key));
        if (text_selectable(0, entry, i == ha.view_index)) ha.view_index = i;
      }
      ImGui::EndCombo();
    }
    styled_label(sized_text(std::to_string(ha.view_index + 1) + " / " + std::to_string(views.size()), 10.5f, p.faint));
    ImGui::EndGroup();
    ImGui::SameLine();
    if (nav_arrow_button(Role("next view"), p, kRight, several).tapped && several)
      ha.view_index = (ha.view_index + 1) % views.size();
    note_control("ha view next", ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
    ImGui::SameLine(0, 8);
  }
  ImGui::SetNextItemWidth(220);
  input_text_with_hint("##ha-search", tr(lang, "поиск по имени", "search by name"), &ha.search);
  note_control("ha search", ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
  // The flag was fixed before the field was drawn, so typing or clearing swaps the row's controls
  // only on the next call.
  if (searching) {
    ImGui::SameLine();
    if (plain_button(Role("clear search"), tr(lang, "сбросить", "clear"), p)) ha.search.clear();
  }
}

void draw_ha_page_toggles(DeckApp& app, const Palette& p) {
  HaState& ha = app.ha;
  const UiLang lang = app.lang;
  FlowRow row;
  // The label names what a tap will do, so it is chosen from the flag before the flip. Returns
  // true only when the flag changed.
  const auto toggle = [&](const char* role, bool& flag, const char* on_ru, const char* on_en, const char* off_ru,
                          const char* off_en) {
    const char* label = flag ? tr(lang, on_ru, on_en) : tr(lang, off_ru, off_en);
    row.next(button_width(label, kit::body_text_size()));
    if (!plain_button(Role(role), label, p)) return false;
    flag = !flag;
    return true;
  };
  toggle("scenarios", ha.scenarios_open, "скрыть сценарии", "hide scenarios", "сценарии", "scenarios");
  toggle("categories", ha.categories_open, "скрыть категории", "hide categories", "категории", "categories");
  // This toggle changes which entities are listed, so an old page number would point into a
  // different set of tiles.
  if (toggle("unavailable", ha.show_unavailable, "скрыть недоступные", "hide unavailable", "недоступные",
             "unavailable"))
    ha.page_index = 0;
}

void draw_ha_notice_row(DeckApp& app, const Palette& p, Instant now) {
  HaState& ha = app.ha;
  // Nothing shows before the first load, or while connected with data at most 20000 ms old. Past
  // this line a live connection therefore means stale data.
  if (!ha.loaded || (ha.connected && ha.age_ms <= 20000)) return;
  const UiLang lang = app.lang;
  std::string text;
  Colour colour = p.bad;
  if (ha.connected) {
    text = std::string(tr(lang, "данные устарели:", "data is stale:")) + " " +
           ha_duration_text(lang, static_cast<double>(ha.age_ms / 1000));
    colour = p.warn;
  } else {
    // A reported error takes the place of the general text, cut to 140 so that a long one does not
    // fill the card.
    text = ha.states_error.empty()
               ? std::string(tr(lang, "нет связи с home assistant", "no connection to home assistant"))
               : ellipsize(ha.states_error, 140);
  }
  ImGui::Dummy(ImVec2(0, 8));
  card_frame(plain_card(p), [&](float inner) {
    const float right = ImGui::GetCursorScreenPos().x + inner;
    styled_label(glyph_text(kWarning, p.warn, 17));
    ImGui::SameLine();
    inline_label(text, 12.5f, colour);
    bool retry = false;
    right_aligned("ha-banner", right, [&] { retry = plain_button(Role("retry"), tr(lang, "обновить", "retry"), p); });
    if (retry) {
      // Set before the call, so that refresh_ha_states finds the last request 30 s in the past and
      // not just made.
      ha.requested_at = now - 30s;
      refresh_ha_states(app, now);
    }
  });
  ImGui::Dummy(ImVec2(0, 6));
}

}  // namespace vtl
