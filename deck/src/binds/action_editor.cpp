/*
 * Draws the editor for one bind's action: a choice box picks the kind, then a visit over the
 * action's variant draws the fields of that kind. Each frame rebuilds the controls from
 * editor.action and writes edits straight back into it, so there is no separate apply step here.
 * Picking another kind replaces the whole action before the fields are drawn, so the same frame
 * already shows the new ones. draw_computer_choice is also used by the Home Assistant picker.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include <imgui.h>
#include <imgui_internal.h>
#include <misc/cpp/imgui_stdlib.h>

#include <array>
#include <string>

#include "app/deck_app.hpp"
#include "app/pages.hpp"
#include "app/top_bar.hpp"
#include "binds/binds_draw.hpp"
#include "binds/binds_model.hpp"
#include "binds/binds_page.hpp"
#include "binds/editor_model.hpp"
#include "binds/labels.hpp"
#include "pages/page_kit.hpp"
#include "pages/text_widgets.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets_internal.hpp"

namespace vtl {

using namespace binds_ui;

namespace {

// The choice box; the picked choice, when one was tapped.
std::optional<int> draw_action_choice_box(int current, UiLang lang) {
  // Stays empty on frames without a tap. Tapping the current choice also returns it, so the caller
  // has to compare.
  std::optional<int> picked;
  ImGui::SetNextItemWidth(std::min(ImGui::GetContentRegionAvail().x, 260.0f));
  note_box("box:action");
  if (begin_text_combo("##action-choice", action_choice_label(current, lang), ImGuiComboFlags_HeightLargest)) {
    for (int c = 0; c < kActionChoices; ++c) {
      // The index scopes the row's ID, so two choices with the same label would still be separate
      // items.
      const ItemScope choice(static_cast<std::uint64_t>(c));
      if (option_selectable(action_choice_label(c, lang), c == current)) picked = c;
    }
    ImGui::EndCombo();
  }
  return picked;
}

// The slider edits a float copy. The stored delta is written only on a reported change, so a frame
// without one leaves the number as it was.
void step_slider(const Palette& p, std::string_view name, std::int32_t& delta) {
  float v = static_cast<float>(delta);
  const auto text = [](float x) { return slider_value_text(x, true); };
  if (float_slider_row(Role("step"), p, name, v, -50.0f, 50.0f, 1.0f, text).changed)
    delta = slider_delta_value(v);
}

// Works like step_slider, but for an absolute level from 0 to 100, a range that fits the uint8_t
// field.
void level_slider(const Palette& p, std::string_view name, std::uint8_t& percent) {
  float v = static_cast<float>(percent);
  const auto text = [](float x) { return slider_value_text(x, false); };
  if (float_slider_row(Role("level"), p, name, v, 0.0f, 100.0f, 1.0f, text).changed)
    percent = slider_percent_value(v);
}

// Commands are compared as exact strings. A stored command outside the four highlights no chip and
// stays until one is tapped.
void media_command_chips(Action::Media& media, const Palette& p) {
  struct MediaChip {
    char32_t glyph;
    const char* command;
  };
  // The command string is the stored value as well as the tooltip and the control's role, so
  // changing one here stops existing binds from matching their chip.
  static constexpr std::array<MediaChip, 4> kChips = {
      {{0xF137, "play_pause"}, {0xE044, "next"}, {0xE045, "previous"}, {0xE047, "stop"}}};
  for (std::size_t i = 0; i < kChips.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    const bool selected = media.command == kChips[i].command;
    // The look is made with empty text because the glyph replaces it on the next line. Selection
    // is read before the tap is handled, so a new choice is highlighted from the next frame.
    kit::ButtonLook look = kit::choice_look(p, "", selected, 13.0f);
    look.text = glyph_text(glyph_utf8(kChips[i].glyph), p.ink, 16.0f);
    look.tooltip = kChips[i].command;
    const Response r = kit::framed_button(Role(kChips[i].command), look);
    note_control(std::string("media:") + kChips[i].command, r.rect);
    if (r.tapped) media.command = kChips[i].command;
  }
}

// The list shows translated titles, while the action keeps the untranslated page name, which is
// also what the closed box shows. A language change therefore does not affect stored binds.
void page_choice_box(Action::Page& page, UiLang lang) {
  note_box("box:page");
  if (begin_text_combo("##page-choice", page.page)) {
    for (const std::string& name : page_choices())
      if (option_selectable(page_title(parse_page_name(name), lang).c_str(), page.page == name)) page.page = name;
    ImGui::EndCombo();
  }
}

void draw_http_fields(BindEditor& editor, Action::Http& http, UiLang lang, const Palette& p) {
  {
    // The text size lasts until the closing brace, so only the method box is small.
    const ScopedTextSize small(12.5f);
    ImGui::SetNextItemWidth(90);
    if (begin_text_combo("##http-method", http.method)) {
      // A stored method outside these five still appears in the closed box, with no row selected,
      // and is kept until another is picked.
      for (const char* m : {"GET", "POST", "PUT", "PATCH", "DELETE"})
        if (option_selectable(m, http.method == m)) http.method = m;
      ImGui::EndCombo();
    }
  }
  ImGui::SameLine();
  // In ImGui a width of -FLT_MIN stretches the item to the right edge.
  ImGui::SetNextItemWidth(-FLT_MIN);
  input_text_with_hint("##http-url", "https://example.com/hook…", &http.url);
  label(tr(lang, "заголовки, по одному в строке: имя: значение", "headers, one per line: name: value"), 11.5f, p.faint,
        true);
  // The typed text is kept while the editor is open; every change is read
  // into the map.
  if (!editor.headers_text) editor.headers_text = headers_text_of(http.headers);
  const float line = ImGui::GetTextLineHeight();
  const float pad = ImGui::GetStyle().FramePadding.y * 2.0f;
  // The map follows each edit, but the text is not regenerated from it, so a half-typed line is
  // not reformatted under the cursor.
  if (input_text_multiline("##http-headers", &*editor.headers_text, ImVec2(-FLT_MIN, line * 2 + pad)))
    http.headers = parse_headers_text(*editor.headers_text);
  label(tr(lang, "тело запроса; {key} подставляется из настроек аддона", "request body; {key} comes from the addon's settings"),
        11.5f, p.faint, true);
  input_text_multiline("##http-body", &http.body, ImVec2(-FLT_MIN, line * 3 + pad));
}

void draw_kind_controls(DeckApp& app, BindEditor& editor, const std::vector<std::string>& computer_names,
                        const Palette& p, Instant now) {
  const UiLang lang = app.lang;
  Action& action = editor.action;
  // The visitor holds a reference into editor.action, so controls edit it in place. Nothing inside
  // may assign another kind to the action, or that reference would dangle; the kind is switched
  // before this call. The branches need if constexpr because fields such as delta or percent exist
  // only in some kinds, and a kind without a branch draws nothing.
  std::visit(
      [&](auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, Action::None>) {
          label(tr(lang, "ничего не делать", "do nothing"), 13.5f, p.muted);
        } else if constexpr (std::is_same_v<A, Action::Shell>) {
          label(tr(lang, "команда оболочки", "shell command"), 12.5f, p.muted);
          const float line = ImGui::GetTextLineHeight();
          input_text_multiline("##shell-command", &a.command,
                               ImVec2(-FLT_MIN, line * 3 + ImGui::GetStyle().FramePadding.y * 2.0f));
          label(tr(lang, "выполняется на этой деке, не на компьютере.", "runs on this deck, not on the computer."), 11.0f,
                p.faint, true);
        } else if constexpr (std::is_same_v<A, Action::Launch>) {
          draw_app_picker(app, a, p, now);
        } else if constexpr (std::is_same_v<A, Action::Volume>) {
          step_slider(p, tr(lang, "громкость ±", "volume ±"), a.delta);
        } else if constexpr (std::is_same_v<A, Action::Brightness>) {
          step_slider(p, tr(lang, "яркость ±", "brightness ±"), a.delta);
        } else if constexpr (std::is_same_v<A, Action::VolumeSet>) {
          level_slider(p, tr(lang, "громкость", "volume"), a.percent);
        } else if constexpr (std::is_same_v<A, Action::BrightnessSet>) {
          level_slider(p, tr(lang, "яркость", "brightness"), a.percent);
        } else if constexpr (std::is_same_v<A, Action::Mute>) {
          label(tr(lang, "переключить mute", "toggle mute"), 13.5f, p.muted);
        } else if constexpr (std::is_same_v<A, Action::Media>) {
          media_command_chips(a, p);
        } else if constexpr (std::is_same_v<A, Action::Key>) {
          label(tr(lang, "например ctrl+alt+t или super+Return", "for example ctrl+alt+t or super+Return"), 12.5f, p.muted,
                true);
          ImGui::SetNextItemWidth(-FLT_MIN);
          input_text("##key-combo", &a.combo);
        } else if constexpr (std::is_same_v<A, Action::Page>) {
          page_choice_box(a, lang);
        } else if constexpr (std::is_same_v<A, Action::Remote>) {
          label(tr(lang, "белый список: media, volume, mute, lock, monitor, open:https://…, launch:steam",
                   "whitelist: media, volume, mute, lock, monitor, open:https://…, launch:steam"),
                12.0f, p.muted, true);
          ImGui::SetNextItemWidth(-FLT_MIN);
          input_text("##remote-command", &a.command);
          draw_computer_choice("##remote-computer", a.host, computer_names, lang, p);
        } else if constexpr (std::is_same_v<A, Action::Ha>) {
          // The ordinary service call and the cover button share the type Action::Ha, so the type
          // alone cannot tell them apart. The choice is worked out from the action's contents
          // instead.
          draw_ha_picker(app, a, action_choice_of(action) == kCoverButtonChoice, computer_names, p, now);
        } else if constexpr (std::is_same_v<A, Action::Url>) {
          ImGui::SetNextItemWidth(-FLT_MIN);
          input_text("##url", &a.url);
        } else if constexpr (std::is_same_v<A, Action::Http>) {
          draw_http_fields(editor, a, lang, p);
        }
      },
      action.v);
}

}  // namespace

// An absent name and an empty one both mean the active computer; picking that row stores the
// absent form. A stored name missing from the list selects no row and is left untouched.
void draw_computer_choice(const char* id, std::optional<std::string>& host,
                          const std::vector<std::string>& computer_names, UiLang lang, const Palette& p) {
  row_label(tr(lang, "компьютер", "computer"), 12.5f, p.muted, ImGui::GetFrameHeight());
  ImGui::SetNextItemWidth(200);
  note_box(id);
  if (begin_text_combo(id, computer_choice_text(host, lang))) {
    if (option_selectable(tr(lang, "активный", "active"), !host || host->empty())) host.reset();
    // The action names its computer by name, so the name is the row's key.
    const std::vector<std::string> keys = row_keys(computer_names);
    for (std::size_t i = 0; i < computer_names.size(); ++i) {
      const ItemScope row(keys[i]);
      if (text_selectable(0, computer_names[i], host == computer_names[i])) host = computer_names[i];
    }
    ImGui::EndCombo();
  }
}

void draw_action_editor(DeckApp& app, BindEditor& editor, const std::vector<std::string>& computer_names,
                        const Palette& p, Instant now) {
  const UiLang lang = app.lang;
  styled_label(caption_text(tr(lang, "что сделать", "action"), p.faint));
  space(4);
  // Derived from the action each frame rather than stored, so the box cannot disagree with the
  // fields below it.
  const int current = action_choice_of(editor.action);
  // Without the comparison, tapping the kind already chosen would reset everything typed for it.
  if (const std::optional<int> picked = draw_action_choice_box(current, lang); picked && *picked != current) {
    editor.action = default_action_for_choice(*picked);
    // The cached text belongs to the replaced action. If it stayed, going from HTTP to another
    // kind and back would show old headers over the new action's own.
    editor.headers_text.reset();
  }
  space(6);
  draw_kind_controls(app, editor, computer_names, p, now);
  space(8);
  // The switch comes before its caption, so a tap changes the word in the same frame. Disabling
  // leaves the action's fields intact.
  const Response sw = toggle_switch(Role("enabled"), editor.enabled, p);
  note_control("switch:enabled", sw.rect);
  ImGui::SameLine();
  row_label(editor.enabled ? tr(lang, "включён", "enabled") : tr(lang, "выключен", "disabled"), 13.0f, p.muted, 28.0f);
  ImGui::NewLine();
  // The summary is built after the controls have run, so it includes this frame's edits. The empty
  // action is skipped because its controls already say that it does nothing.
  if (!editor.action.is<Action::None>()) {
    space(4);
    label(action_label(editor.action, lang), 11.5f, p.faint, true);
  }
}

}  // namespace vtl
