/*
 * Draws the pickers for two kinds of action: launching an application on the computer and calling
 * a Home Assistant service on an entity. Both show a searchable list from state held in app, next
 * to text fields that edit the same values, so tapping and typing end in the same action fields.
 * The application list is requested by the picker when app_list_wanted agrees, while Home
 * Assistant's entities are loaded here only by the button. Search texts are kept in app.binds and
 * are not part of the action.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include <imgui.h>
#include <imgui_internal.h>
#include <misc/cpp/imgui_stdlib.h>

#include <string>

#include "app/deck_app.hpp"
#include "app/top_bar.hpp"
#include "binds/binds_draw.hpp"
#include "binds/binds_page.hpp"
#include "binds/editor_model.hpp"
#include "control/control.hpp"
#include "ha/entity.hpp"
#include "ha/ha.hpp"
#include "ha/service_calls.hpp"
#include "pages/page_kit.hpp"
#include "pages/text_widgets.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets_internal.hpp"
#include "util/text.hpp"

namespace vtl {

using namespace binds_ui;

namespace {

// The text cut with "…" until it fits `width` px at `size`.
std::string fitted(const std::string& text, float size, float width) {
  if (label_width(text, size) <= width) return text;
  // The limit starts at the full length in characters and drops by one per pass, so a 20-character
  // name is tried at 19, 18 and so on. Each pass cuts the original text, not the last attempt, so
  // ellipses do not pile up. It stops at 1, so the result can still be wider than a very narrow
  // column.
  std::size_t n = utf8_length(text);
  std::string out = text;
  while (n > 1 && label_width(out, size) > width) out = one_line_ellipsized(text, --n);
  return out;
}

void draw_app_picker_header(const DeckApp& app, bool online, const Palette& p) {
  // The right edge is measured before anything is drawn, because the cursor and the remaining
  // width change with each item.
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  ImGui::BeginGroup();
  styled_label(caption_text(tr(app.lang, "приложение", "application"), p.faint));
  if (app.apps.in_flight) {
    ImGui::SameLine();
    spinner(p.accent, 14);
  }
  right_aligned("app-count", right, [&] {
    // The count is hidden while the computer is offline, even if a list from earlier is still held
    // and shown below.
    if (online)
      label(std::to_string(app.apps.apps.size()) + " " + tr(app.lang, "на компьютере", "on the computer"), 10.5f,
            p.faint);
    else
      label(tr(app.lang, "компьютер недоступен", "the computer is offline"), 11.0f, p.warn);
  });
  ImGui::EndGroup();
}

void draw_app_row(const DeckApp& app, const AppEntry& e, bool chosen, float inner, const Palette& p) {
  // An application without a loaded texture gets a glyph chosen by its kind, so rows are usable
  // before their icons arrive.
  const auto tex = app.apps.icon_textures.find(e.id);
  if (tex != app.apps.icon_textures.end())
    ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(tex->second)), ImVec2(16, 16));
  else
    styled_label(glyph_text(glyph_utf8(e.kind == AppKind::Terminal ? 0xEB8E : 0xE1BD), p.accent, 16.0f));
  ImGui::SameLine();
  // The 52 px leave room for the icon, the chosen row's mark and gaps: an inner width of 300 gives
  // the name at most 248 px. The floor of 10 keeps the width positive in a tiny column.
  label(fitted(e.name, 13.5f, std::max(10.0f, inner - 52.0f)), 13.5f, p.strong);
  if (chosen) {
    // The row's left edge is worked back from the name, which must still be the last item drawn.
    // With the name at x = 124, spacing 8 and a 16 px icon, it is 100; an inner width of 300 then
    // puts the mark at 384.
    const float left = ImGui::GetItemRectMin().x - ImGui::GetStyle().ItemSpacing.x - 16.0f;
    ImGui::SameLine();
    ImGui::SetCursorScreenPos(ImVec2(left + inner - 16.0f, ImGui::GetCursorScreenPos().y));
    styled_label(glyph_text(glyph_utf8(0xE668), p.accent, 16.0f));
  }
}

// One framed row per match; the id of the tapped one.
std::optional<std::string> draw_app_rows(DeckApp& app, const std::vector<AppEntry>& matches,
                                         std::string_view target, const Palette& p) {
  // The tap is returned rather than applied, so every row in this frame is drawn against the same
  // target.
  std::optional<std::string> tapped;
  const float width = ImGui::GetContentRegionAvail().x - 22.0f;
  for (const AppEntry& e : matches) {
    const bool chosen = app_row_chosen(target, e.id);
    // Every row uses the role "pick", so the application's id is what separates them. It also
    // keeps a row's identity when the search moves it.
    const ItemScope row(e.id);
    CardLook look;
    look.fill = chosen ? p.bg2 : p.well;
    look.border = chosen ? p.accent : p.line;
    look.margin = ImVec4(10, 6, 10, 6);
    column(width, [&] {
      // The frame is drawn first because its height depends on the content; the resulting
      // rectangle then becomes the click area for the whole row.
      const ImRect rect = card_frame(look, [&](float inner) { draw_app_row(app, e, chosen, inner, p); });
      const Response r = kit::interact(rect, Role("pick").id(), kit::Sense::Click);
      note_control("app:" + e.id, rect);
      // Rows scrolled out of the list are not reported as shown.
      if (ImGui::IsRectVisible(rect.Min, rect.Max)) note_app_icon_shown(app, e.id);
      if (r.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
      if (r.tapped) tapped = e.id;
    });
    space(2);
  }
  return tapped;
}

}  // namespace

void draw_app_picker(DeckApp& app, Action::Launch& launch, const Palette& p, Instant now) {
  const UiLang lang = app.lang;
  AppListState& apps = app.apps;
  label(tr(lang, "приложение запускается на компьютере — из списка или вручную",
           "the application starts on the computer — from the list or by hand"),
        12.5f, p.muted, true);
  const bool online = computer_online(app.link.computer_status.has_value(), app.link.status_received_at, now);
  // This runs every frame, so app_list_wanted decides from the list's state and the last request
  // time whether to ask again.
  if (app_list_wanted(online, apps.apps.empty(), apps.in_flight, apps.requested_at, now)) refresh_app_list(app, now);
  draw_app_picker_header(app, online, p);
  if (!apps.error.empty()) label(ellipsize(apps.error, 200), 11.5f, p.warn, true);
  ImGui::SetNextItemWidth(std::max(220.0f, ImGui::GetContentRegionAvail().x * 0.62f));
  input_text_with_hint("##app-search", tr(lang, "поиск приложения", "search applications"),
                       &app.binds.action_app_search);
  std::optional<std::string> tapped;
  if (!apps.apps.empty()) {
    // The search field is drawn above, so the matches already reflect what was typed in this
    // frame.
    const std::vector<AppEntry> matches = apps_for_search(apps.apps, app.binds.action_app_search);
    if (!matches.empty()) {
      fetch_app_icon(app, matches, now);
      app_icon_texture(app);
      // The list grows with its rows up to 216 px and scrolls beyond that.
      ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, 216.0f));
      if (ImGui::BeginChild("##app-rows", ImVec2(0, 0), ImGuiChildFlags_AutoResizeY))
        tapped = draw_app_rows(app, matches, launch.target, p);
      // ImGui requires EndChild whatever BeginChild returned, unlike EndCombo, which is called
      // only for an open box.
      ImGui::EndChild();
    } else {
      small_label(tr(lang, "ничего не найдено", "nothing found"), p.muted);
    }
  } else if (!apps.in_flight && apps.error.empty() && online) {
    // Shown only for a finished, error-free list from an online computer; in the other cases the
    // header or the error line already explains the gap.
    small_label(tr(lang, "на компьютере не нашлось приложений с ярлыками.",
                   "no applications with shortcuts were found on the computer."),
                p.muted);
  }
  label(tr(lang, "или вручную: .desktop-файл, команда, steam:// — всё запускается на компьютере",
           "or by hand: a .desktop file, a command, steam:// — all start on the computer"),
        11.0f, p.faint, true);
  // Applied before the text field is drawn, so the field receives the tapped id in the same frame.
  // Without a tap the typed target stays.
  if (tapped) launch.target = *tapped;
  ImGui::SetNextItemWidth(-FLT_MIN);
  input_text_with_hint("##launch-target", "steam://rungameid/…", &launch.target);
}

namespace {

void draw_ha_source_header(DeckApp& app, const Palette& p, Instant now) {
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  ImGui::BeginGroup();
  ImGui::AlignTextToFramePadding();
  styled_label(caption_text(tr(app.lang, "home assistant", "home assistant"), p.faint));
  if (app.ha.in_flight) {
    ImGui::SameLine();
    spinner(p.accent, 14);
  }
  right_aligned("ha-load", right, [&] {
    if (themed(Role("load"), p, tr(app.lang, "загрузить из home assistant", "load from home assistant")))
      refresh_ha_states(app, now);
  });
  ImGui::EndGroup();
}

void draw_ha_domain_service_pickers(const DeckApp& app, Action::Ha& ha) {
  const UiLang lang = app.lang;
  const ScopedTextSize small(12.5f);
  ImGui::SetNextItemWidth(170);
  note_box("box:ha-domain");
  if (begin_text_combo("##ha-domain", ha_domain_box_text(ha.domain, lang), ImGuiComboFlags_HeightLargest)) {
    for (const std::string& d : ha_domain_list(app.ha.entities, ha.domain, lang)) {
      const ItemScope row(d);
      if (text_selectable(0, ha_domain_label(d, lang) + "  " + d, d == ha.domain)) pick_ha_domain(ha, d);
    }
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  ImGui::SetNextItemWidth(170);
  // The placeholder is only for display; ha.service itself stays empty until a row is picked or
  // text is typed.
  const std::string service = ha.service.empty() ? std::string(tr(lang, "сервис", "service")) : ha.service;
  if (begin_text_combo("##ha-service", service)) {
    // The domain box runs first, so a domain picked in this frame already decides which services
    // are listed.
    for (const std::string& service : bind_ha_services(ha.domain)) {
      const ItemScope row(service);
      if (text_selectable(0, service, service == ha.service)) ha.service = service;
    }
    ImGui::EndCombo();
  }
}

void draw_ha_entity_results(const DeckApp& app, Action::Ha& ha, const Palette& p) {
  const UiLang lang = app.lang;
  // Not loaded and nothing found are kept apart, because the first calls for the load button and
  // the second for another filter.
  if (!app.ha.loaded) {
    label(tr(lang, "устройства ещё не загружены — нажмите «загрузить»", "devices are not loaded yet — press \"load\""),
          12.0f, p.muted, true);
    return;
  }
  const std::vector<HaEntityRow> rows = ha_entity_rows(app.ha.entities, ha.domain, app.binds.action_ha_search);
  {
    const ScopedTextSize small(12.5f);
    for (const HaEntityRow& row : rows) {
      // A reload can put new entities before this one: the row is its entity's.
      const ItemScope scope(row.entity_id);
      if (text_selectable(0, row.text, ha.entity == row.entity_id)) pick_ha_entity(ha, row);
      // The rectangle is that of the last item, so this has to directly follow the row it
      // describes.
      note_control("entity:" + row.entity_id, ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
    }
  }
  if (rows.empty())
    label(tr(lang, "ничего не найдено — измените домен или поиск", "nothing found — change the domain or the search"),
          12.0f, p.muted, true);
}

void draw_ha_manual_fields(Action::Ha& ha, bool cover) {
  // The cover button has a fixed domain and service, so only its entity can be typed.
  if (!cover) {
    ImGui::SetNextItemWidth(110);
    input_text_with_hint("##ha-domain-text", "light", &ha.domain);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(130);
    input_text_with_hint("##ha-service-text", "toggle", &ha.service);
  }
  ImGui::SetNextItemWidth(-FLT_MIN);
  input_text_with_hint("##ha-entity-text", "light.kitchen", &ha.entity);
}

}  // namespace

void draw_ha_picker(DeckApp& app, Action::Ha& ha, bool cover, const std::vector<std::string>& computer_names,
                    const Palette& p, Instant now) {
  const UiLang lang = app.lang;
  const char* one_button =
      tr(lang, "одна кнопка: открыть, стоп во время движения, закрыть", "one button: open, stop while moving, close");
  draw_ha_source_header(app, p, now);
  if (cover) {
    label(ha_domain_label(ha.domain, lang) + " · cover.step", 11.5f, p.muted);
    label(one_button, 11.0f, p.faint, true);
  } else {
    draw_ha_domain_service_pickers(app, ha);
    // A plain service call set to cover.step acts as the same single button, so it gets the same
    // explanation.
    if (ha.domain == "cover" && ha.service == "step") label(one_button, 11.0f, p.faint, true);
  }
  space(4);
  ImGui::SetNextItemWidth(-FLT_MIN);
  input_text_with_hint("##ha-search", tr(lang, "поиск устройства или комнаты", "search a device or a room"),
                       &app.binds.action_ha_search);
  ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, 180.0f));
  if (ImGui::BeginChild("##ha-entities", ImVec2(0, 0), ImGuiChildFlags_AutoResizeY)) draw_ha_entity_results(app, ha, p);
  ImGui::EndChild();
  // The flag outlives the block so that the manual fields are drawn after the small text size and
  // muted colour have ended.
  bool open = false;
  {
    const ScopedTextSize small(12.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, im_colour(p.muted));
    // ImGui does not show the part after ##, but it counts towards the header's ID.
    open = collapsing_header((std::string(tr(lang, "ввести вручную", "type by hand")) + "##ha-manual").c_str());
    ImGui::PopStyleColor();
  }
  if (open) draw_ha_manual_fields(ha, cover);
  draw_computer_choice("##ha-computer", ha.host, computer_names, lang, p);
}

}  // namespace vtl
