/*
 * Draws the settings card for the helper programs the deck starts. draw_components_section is the
 * entry: it counts the missing ones, draws the summary and, when the list is open, one row per
 * component and the install row. The open flag, the password, the installing flag and the last
 * output live in app.sys, so they outlast the frame. The summary is drawn first because its button
 * changes the flag that the rest of the card reads.
 */
#include "sys/components_section.hpp"

#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include <algorithm>
#include <string>

#include "app/deck_app.hpp"
#include "pages/page_kit.hpp"
#include "pages/settings_model.hpp"
#include "sys/updates.hpp"
#include "theme/style.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

void label(std::string text, float size, Colour colour, bool wrap = false) {
  styled_label(sized_text(std::move(text), size, colour), wrap);
}

// The item has no width and only pushes the next one down; ImGui adds its usual item spacing to
// px.
void space(float px) { ImGui::Dummy(ImVec2(0.0f, px)); }

// Drawing through the draw list does not move the cursor, so the Dummy reserves the 10 px square
// and lets SameLine place text beside it. The position has to be read before the Dummy moves the
// cursor.
void status_dot(Colour colour) {
  const float side = 10.0f;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(side, side));
  ImGui::GetWindowDrawList()->AddCircleFilled(ImVec2(at.x + side / 2, at.y + side / 2), side / 2,
                                              im_colour(colour));
}

}  // namespace

// An id that matches none of the tests gets the screenshot text, so a new component needs its own
// branch above that last return.
ComponentText component_text(UiLang lang, std::string_view id) {
  if (id == "player")
    return {tr(lang, "звук компьютера", "the computer's sound"),
            tr(lang, "играет поток звука с компьютера; без него страница звука молчит.",
               "plays the sound stream from the computer; without it the sound page is silent.")};
  if (id == "parec")
    return {tr(lang, "звук деки на компьютер", "the deck's sound to the computer"),
            tr(lang, "записывает звук деки, когда компьютер смотрит на неё.",
               "records the deck's sound while the computer watches it.")};
  if (id == "playerctl")
    return {tr(lang, "управление плеером", "media controls"),
            tr(lang, "кнопки play, next и previous в медиа-вкладке.",
               "the play, next and previous buttons on the media page.")};
  if (id == "wtype")
    return {tr(lang, "ввод текста (wayland)", "typing (wayland)"),
            tr(lang, "вводит текст и нажимает клавиши в биндах на wayland.",
               "types text and presses keys for binds on wayland.")};
  if (id == "xdotool")
    return {tr(lang, "ввод текста (x11)", "typing (x11)"),
            tr(lang, "то же на x11: ввод текста и клавиши в биндах.", "the same on x11: typing and keys for binds.")};
  return {tr(lang, "снимки экрана", "screenshots"),
          tr(lang, "делает снимок экрана деки для бинда или страницы.",
             "takes a screenshot of the deck for a bind or the page.")};
}

void components_summary(DeckApp& app, const Palette& p, const std::vector<ComponentCheck>& list,
                        std::size_t missing) {
  SystemState& s = app.sys;
  // The right edge is taken before the title is drawn, while the cursor is still at the start of
  // the row: x 100 with 400 available gives 500.
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  StyledText title = sized_text(tr(app.lang, "компоненты деки", "deck components"), 16.0f, p.strong);
  title.strong = true;
  styled_label(title);
  ImGui::SameLine();
  // Both counts are unsigned, so missing must not exceed the list's size. Six components with two
  // missing show "4/6" in the warning colour.
  tinted_chip(std::to_string(list.size() - missing) + "/" + std::to_string(list.size()), missing ? p.warn : p.good);
  ImGui::SameLine();
  right_aligned("##components-buttons", right, [&] {
    const char* toggle = s.components_expanded ? tr(app.lang, "свернуть", "hide") : tr(app.lang, "подробнее", "details");
    // The flip takes effect within the same frame, since the caller reads the flag after this
    // returns; only the button's own text, chosen one line earlier, is a frame behind.
    if (plain_button(Role("details"), toggle, p)) s.components_expanded = !s.components_expanded;
    ImGui::SameLine();
    // The updates card has a "check" of its own.
    const Response r = themed_button(Role("check components"), tr(app.lang, "проверить", "check"), p);
    note_control("##components-check", r.rect);
    if (r.tapped) recheck_components(app);
  });
}

void components_feature_list(const ComponentCheck& c, const Palette& p, UiLang lang) {
  ItemScope scope(c.id);
  const ComponentText text = component_text(lang, c.id);
  status_dot(c.present ? p.good : p.warn);
  ImGui::SameLine();
  // The group keeps all the text lines to the right of the dot. Without it, the second label would
  // start again at the left edge, under the dot.
  ImGui::BeginGroup();
  label(text.label, 13.5f, p.ink);
  // The program line appears only for a component that is present, so rows of missing ones are one
  // line shorter.
  if (c.present) label(c.program, 10.5f, p.faint);
  label(text.description, 12.0f, p.muted, true);
  ImGui::EndGroup();
}

void components_install_row(DeckApp& app, const Palette& p) {
  SystemState& s = app.sys;
  ImGui::SetNextItemWidth(260.0f);
  // The field edits the string in app.sys directly, so what was typed survives from frame to
  // frame.
  input_text_with_hint("##admin-password", tr(app.lang, "пароль администратора", "administrator password"),
                       &s.admin_password, ImGuiInputTextFlags_Password);
  // GetItemRectMin and GetItemRectMax describe the last item submitted, so this has to come before
  // anything else is drawn.
  note_control("##admin-password", ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
  ImGui::SameLine();
  // While an install runs, the spinner takes the button's place, so a second one cannot be started
  // from this row.
  if (s.components_installing) {
    spinner(p.accent, 14.0f);
    inline_label(tr(app.lang, "ставлю…", "installing…"), 12.5f, p.muted);
  } else if (plain_button(Role("install missing"),
                          tr(app.lang, "установить недостающее", "install the missing ones"), p)) {
    start_components_install(app, app.last_frame_at);
  }
}

void draw_components_section(DeckApp& app, const Palette& p) {
  SystemState& s = app.sys;
  // Counted once per frame, so the chip and the warning line below agree.
  const std::size_t missing = missing_components(s.components);
  components_summary(app, p, s.components, missing);
  label(tr(app.lang, "программы, которые дека запускает снаружи: звук, медиа, ввод и снимки.",
           "programs the deck starts from outside: sound, media, typing and screenshots."),
        12.0f, p.muted, true);
  if (s.components_expanded) {
    space(4);
    for (const ComponentCheck& c : s.components) components_feature_list(c, p, app.lang);
    // Also with nothing missing: the button then answers "every component is in place".
    space(6);
    divider_line(p.line, p.radius);
    space(4);
    components_install_row(app, p);
    label(tr(app.lang, "на SteamOS root откроется на время установки и закроется сам.",
             "on SteamOS the root is opened for the install and closed again by itself."),
          11.0f, p.faint, true);
  }
  if (components_missing_line_shown(s.components_expanded, missing)) {
    label(tr(app.lang, "части не хватает — раскройте список, чтобы поставить.",
             "some are missing — open the list to install them."),
          12.0f, p.warn, true);
  }
  // The last install's output stays in view whether the list is open or not.
  if (!s.components_output.empty()) {
    space(4);
    // The text is shortened so that a long install log cannot fill the card.
    label(ellipsize(s.components_output, 420), 10.5f, p.faint, true);
  }
}

}  // namespace vtl
