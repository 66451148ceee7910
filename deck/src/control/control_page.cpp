/*
 * Draws the control page: a power card, then a card with the application list, its search and a
 * grid of tiles. Drawing only records the button taps in ControlTaps, and they are carried out
 * after both cards are finished. Each frame also drives the icons: requests and uploads come
 * before the grid, and the grid notes which tiles are visible for the next frame's decisions.
 */
#include "control/control_page.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <misc/cpp/imgui_stdlib.h>

#include <cstdint>
#include <string>

#include "app/top_bar.hpp"
#include "control/control.hpp"
#include "control/control_model.hpp"
#include "pages/computer_cards.hpp"
#include "pages/page_kit.hpp"
#include "theme/toolkit_items.hpp"
#include "util/text.hpp"

namespace vtl {

namespace {

void draw_apps_header(const DeckApp& app, const Palette& p, float inner, ControlTaps& taps) {
  // Taken before any item moves the cursor, since the button is aligned to the card's right edge.
  const float right = ImGui::GetCursorScreenPos().x + inner;
  ImGui::BeginGroup();
  styled_label(caption_text(tr(app.lang, "приложения", "applications"), p.faint));
  if (app.apps.in_flight) {
    ImGui::SameLine();
    spinner(p.accent, 14);
  }
  right_aligned("apps-refresh", right, [&] {
    const char* text = tr(app.lang, "обновить", "refresh");
    const Response r = themed_button(Role("refresh"), text, p);
    note_control(text, r.rect);
    if (r.tapped) taps.refresh = true;
  });
  ImGui::EndGroup();
}

void draw_app_search(DeckApp& app, const Palette& p) {
  ImGui::SetNextItemWidth(360);
  // Edits the stored search in place, ahead of the filter, so the grid follows a keystroke in the
  // same frame.
  input_text_with_hint("##app-search", tr(app.lang, "поиск приложения", "search applications"), &app.apps.search);
  note_control("app-search", ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
  inline_label(std::to_string(app.apps.apps.size()) + " " + tr(app.lang, "на компьютере", "on the computer"), 11,
               p.faint);
}

void draw_app_tile(const DeckApp& app, const AppEntry& e, const Palette& p, float inner,
                   ControlTaps& taps) {
  const AppTile t = app_tile(app, e);
  const float right = ImGui::GetCursorScreenPos().x + inner;
  if (t.texture)
    ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(t.texture)), ImVec2(18, 18));
  else
    styled_label(glyph_text(glyph_utf8(t.glyph), p.accent, 18));
  ImGui::SameLine();
  ImGui::BeginGroup();
  styled_label(sized_text(t.name, 14.5f, p.strong));
  if (!t.comment.empty()) styled_label(sized_text(t.comment, 11.5f, p.muted));
  if (!t.source.empty()) styled_label(sized_text(t.source, 10, p.faint));
  ImGui::EndGroup();
  right_aligned("start", right, [&] {
    const Response r = themed_button(Role("start"), tr(app.lang, "запустить", "start"), p);
    note_control("start:" + e.id, r.rect);
    // Only recorded here. The id and name are copied, as the entry belongs to a list that is
    // rebuilt every frame.
    if (r.tapped) taps.launch = ControlTaps::Launch{e.id, e.name};
  });
}

void draw_app_cell(DeckApp& app, const AppEntry& e, const Palette& p, float width, ControlTaps& taps) {
  CardLook look;
  look.fill = p.well;
  look.border = p.line;
  look.radius = 0;
  look.margin = ImVec4(12, 9, 12, 9);
  // Every tile uses the same "start" role, so the application's id keeps their buttons apart.
  const ItemScope scope(e.id);
  width_column(width, [&] {
    card_frame(look, [&](float inner) { draw_app_tile(app, e, p, inner, taps); });
  });
  // Asks about the last item, the column just closed, so it has to follow it directly. Tiles in
  // skipped rows are never noted, which makes their icons the first to go at the texture cap.
  if (ImGui::IsItemVisible()) note_app_icon_shown(app, e.id);
}

// The filtered entries in rows of one or two cells. A row out of view
// takes the height it had when last drawn and is not laid out.
void draw_app_grid(DeckApp& app, const std::vector<AppEntry>& shown, const Palette& p, float inner,
                   ControlTaps& taps) {
  const AppGrid grid = app_grid(inner);
  ImGuiStorage* heights = ImGui::GetStateStorage();
  for (std::size_t i = 0; i < shown.size(); i += static_cast<std::size_t>(grid.columns)) {
    // A row is known by its first entry, so its stored height is found again when a search moves
    // it.
    const ImGuiID key = key_id(shown[i].id);
    const float known = heights->GetFloat(key, 0.0f);
    const ImVec2 top = ImGui::GetCursorScreenPos();
    // A height of 0 means the row was never measured, so it is laid out once even out of view.
    // After that the placeholder takes the same space, which keeps the scroll range steady.
    if (known > 0 && !ImGui::IsRectVisible(top, ImVec2(top.x + inner, top.y + known))) {
      ImGui::Dummy(ImVec2(inner, known));
    } else {
      ImGui::BeginGroup();
      // The second test ends a short last row: 5 entries in 2 columns give rows of 2, 2 and 1.
      for (int c = 0; c < grid.columns && i + c < shown.size(); ++c) {
        // This gap must match the 8 px that app_grid subtracts from the width.
        if (c > 0) ImGui::SameLine(0, 8);
        draw_app_cell(app, shown[i + c], p, grid.cell_width, taps);
      }
      ImGui::EndGroup();
      // Reads the size of the group just ended. The 4 px spacer below stays outside it, because
      // skipped rows add that spacer too.
      heights->SetFloat(key, ImGui::GetItemRectSize().y);
    }
    ImGui::Dummy(ImVec2(0, 4));
  }
}

void draw_apps_card(DeckApp& app, const Palette& p, Instant now, ControlTaps& taps) {
  const UiLang lang = app.lang;
  card_frame(plain_card(p), [&](float inner) {
    draw_apps_header(app, p, inner, taps);
    draw_app_search(app, p);
    const AppListState& a = app.apps;
    if (!a.error.empty()) styled_label(sized_text(ellipsize(a.error, 220), 12, p.warn), true);
    if (!a.apps.empty()) {
      const std::vector<AppEntry> shown = apps_for_page_search(a.apps, a.search);
      if (shown.empty()) return small_label(tr(lang, "ничего не найдено", "nothing found"), p.muted);
      // The order matters: the first call turns last frame's shown tiles into shown_before, the
      // second uses that set to choose which textures to release, and the grid then draws only
      // textures that are still held.
      fetch_app_icon(app, shown, now);
      app_icon_texture(app);
      draw_app_grid(app, shown, p, inner, taps);
    } else if (!a.in_flight && a.error.empty()) {
      small_label(tr(lang, "на компьютере не нашлось приложений с ярлыками.",
                     "no applications with shortcuts were found on the computer."),
                  p.muted);
    }
  });
}

}  // namespace

void draw_control_page(DeckApp& app, const Palette& p, Instant now) {
  page_header(p.strong, p.muted, tr(app.lang, "пульт", "control"),
              tr(app.lang, "питание, приложения и экран компьютера — с деки.",
                 "power, applications and the screen of the computer from the deck."));
  // Asked before drawing, so the spinner or the error appears in this same frame.
  if (app_list_due(active_computer_online(app, now), app.apps.requested_at, now)) refresh_app_list(app, now);
  ControlTaps taps;
  taps.power = draw_computer_power_section(app, p, now);
  ImGui::Dummy(ImVec2(0, 10));
  draw_apps_card(app, p, now, taps);
  // Runs last because a refresh or launch may change the state that the cards were reading.
  apply_control_taps(app, taps, now);
}

}  // namespace vtl
