/*
 * Draws the settings page in immediate mode: in each frame the cards read the current values out
 * of DeckApp, draw their controls and act on a tap or a drag at once. Some controls edit a config
 * field in place, after which the card only asks for a save; others work on a local copy that goes
 * to a function of the settings model, which stores it. The helpers at the top draw a control and
 * then note its rectangle under a label. Choices that would change the texts of a row still being
 * drawn wait until that row is finished.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "pages/settings.hpp"

#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "app/cli.hpp"
#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "audio/confirmations_setting.hpp"
#include "input/device_rules.hpp"
#include "pages/lang_packs_model.hpp"
#include "pages/look.hpp"
#include "pages/look_model.hpp"
#include "pages/page_kit.hpp"
#include "pages/settings_model.hpp"
#include "sys/components_section.hpp"
#include "sys/updates_section.hpp"
#include "theme/style.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets.hpp"
#include "theme/widgets_internal.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

// Row heights the labels in front of controls are centred on.
constexpr float kRowHeight = 42.0f;

// Refers to whatever was submitted last, so it has to be called straight after the control it is
// meant for, before another item is drawn.
ImRect last_item() { return ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()); }

// A text line wrapped to the card.
void text_line(std::string text, float size, Colour colour) { styled_label(sized_text(std::move(text), size, colour), true); }

// A label at the start of a row, centred on the row's controls.
void row_label(std::string_view text, float size, Colour colour) {
  // The text is drawn by hand into a reserved box as wide as the text and a full row high. Its
  // vertical middle goes to the box's middle, 21 px below the top of a 42 px row, so labels of
  // different sizes line up with the controls beside them.
  const StyledText t = sized_text(std::string(text), size, colour);
  const ImRect box = kit::reserve(ImVec2(styled_text_size(t).x, kRowHeight));
  draw_styled_text_at(ImGui::GetWindowDrawList(), t, ImVec2(box.Min.x, box.GetCenter().y), ImVec2(0.0f, 0.5f));
}

// The option button noted under its text, which is also its role.
bool noted_choice(const Palette& p, std::string_view text, bool selected) {
  const bool tapped = choice_button(Role(text), p, text, selected);
  // Must follow the button directly: the note takes the rectangle of the last item.
  note_control(text, last_item());
  return tapped;
}

// The slider row under `role`, noted under its label at its knob, where a
// finger takes it.
bool noted_slider(Role role, const Palette& p, const char* label, float& value, SliderRange r,
                  const std::function<std::string(float)>& text, float width = 0.0f) {
  // The row edits `value` in place; the result only says whether this frame changed it. Callers
  // save or store on true and do nothing in the other frames.
  const bool changed = float_slider_row(role, p, label, value, r.min, r.max, r.step, text, width).changed;
  note_control(label, last_item());
  return changed;
}

// The whole-number counterpart of noted_slider. The value is unsigned but the bounds are signed,
// so `min` must not be negative; the callers pass 1 and 30.
bool noted_int_slider(Role role, const Palette& p, const char* label, std::uint32_t& value, std::int32_t min,
                      std::int32_t max, float width) {
  const bool changed = int_slider_row(role, p, label, value, min, max, width).changed;
  note_control(label, last_item());
  return changed;
}

// The grid switch and the arrow size change the theme itself: it is
// installed and pushed into the toolkit in the same frame.
void restyle(DeckApp& app) {
  // Installed first: apply_theme is handed only the context and the dark flag, so the new style
  // has to be in place before it runs.
  install_theme(app.config.style);
  apply_theme(ImGui::GetCurrentContext(), app.dark);
  // The palette for this flag has just been pushed, so it is recorded as applied.
  app.applied_dark = app.dark;
  // What was drawn earlier in this frame still has the old look; another frame is needed to show
  // the whole page in the new one.
  request_repaint();
}

// Belongs to the last item, so it is called right after it. The text goes through "%s" because a
// percent sign in it would otherwise be read as a format.
void hover_text(const std::string& text) {
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) ImGui::SetTooltip("%s", text.c_str());
}

// ---- device ----

void draw_deck_name_setting(DeckApp& app, const Palette& p, Instant now) {
  row_label(tr(app.lang, "имя дека", "deck name"), 13.0f, p.muted);
  ImGui::SameLine();
  // Moves the field down by half of what the row is higher than it: a 30 px field in the 42 px row
  // goes down 6 px. The floor of 0 keeps a field taller than the row from being moved up.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + std::max(0.0f, (kRowHeight - ImGui::GetFrameHeight()) * 0.5f));
  ImGui::SetNextItemWidth(280.0f);
  // Typing changes only this draft. The device name stays as it was until the button hands the
  // draft to save_deck_name.
  input_text("##deck_name", &app.settings.deck_name_input);
  // The field has no visible label, so its note is its id, hashes included.
  note_control("##deck_name", last_item());
  ImGui::SameLine();
  // The role is fixed while the text follows the language, so the button keeps its identity when
  // the language changes. The other buttons with translated texts do the same.
  if (plain_button(Role("save name"), tr(app.lang, "сохранить", "save"), p)) save_deck_name(app, now);
}

void device_card(DeckApp& app, const Palette& p, Instant now) {
  card_caption(p, tr(app.lang, "устройство", "device"));
  draw_deck_name_setting(app, p, now);
  text_line(identity_line(app), 11.0f, p.faint);
}

// ---- language and theme ----

void draw_language_and_theme_choice(DeckApp& app, const Palette& p, Instant now) {
  // The default gap of -1 makes SameLine use the style's item spacing. Each next() decides on the
  // line break before its item is drawn, so it must be given the width of exactly that item,
  // measured at the size it is drawn with.
  FlowRow row;
  const char* language = tr(app.lang, "язык", "language");
  row.next(label_width(language, 13.0f));
  row_label(language, 13.0f, p.muted);
  // A tap is only remembered here. Choosing the language inside the loop would change app.lang,
  // and the rest of the row would be drawn with another selection and in another language than its
  // start.
  std::optional<UiLang> chosen;
  for (UiLang lang : kLanguageChoices) {
    const char* name = language_name(lang);
    row.next(button_width(name, 14.5f));
    if (noted_choice(p, name, language_choice_selected(app.lang, lang))) chosen = lang;
  }
  // 14 px, then the dark switch centred on the buttons' row.
  bool dark = app.dark;
  // Names the theme in force, not the one a flip would bring; after a flip the new name shows in
  // the next frame.
  const char* mode = app.dark ? tr(app.lang, "тёмная", "dark") : tr(app.lang, "светлая", "light");
  // Gap, switch, gap and label are measured as one item so that they wrap together: with a 40 px
  // label that is 14 + 52 + 8 + 40 = 114 px.
  row.next(14.0f + 52.0f + 8.0f + label_width(mode, 13.0f));
  ImGui::Dummy(ImVec2(std::max(14.0f - ImGui::GetStyle().ItemSpacing.x, 0.0f), kRowHeight));
  ImGui::SameLine(0.0f, 0.0f);
  // (42 - 28) / 2 = 7 px down, which centres the switch on the row.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (kRowHeight - 28.0f) * 0.5f);
  // Flips the local copy only; app.dark keeps its value until set_dark_mode below.
  const Response sw = toggle_switch(Role("dark mode"), dark, p);
  note_control(mode, sw.rect);
  ImGui::SameLine(0.0f, 8.0f);  // back to the row's top: the label centres on the row too
  row_label(mode, 13.0f, p.muted);
  const bool flipped = sw.changed;
  // Both changes are applied once the row is complete, and each saves on its own.
  if (chosen) choose_language(app, *chosen, now);
  if (flipped) set_dark_mode(app, dark, now);
}

// The slider leaves room on its line for the "1×" button. Dragging edits config.ui_scale directly
// and only marks a save as due, so the file is not written in each frame of a drag; the button
// resets and saves at once.
void draw_ui_scale_setting(DeckApp& app, const Palette& p, Instant now) {
  const SliderRange range = ui_scale_range(is_handheld());
  const float width = ui_scale_row_width(ImGui::GetContentRegionAvail().x);
  if (noted_slider(Role("ui scale"), p, tr(app.lang, "масштаб ui", "ui scale"), app.config.ui_scale, range,
                   percent_text, width))
    mark_save_due(app, now);
  ImGui::SameLine();
  if (plain_button(Role("reset ui scale"), "1×", p)) reset_ui_scale(app, now);
}

// Called by two cards for the same app.deck_view.scale and with the same role, so moving one
// slider moves the other. The scope around each card keeps the two apart.
void deck_view_scale_slider(DeckApp& app, const Palette& p, const char* label, Instant now) {
  if (noted_slider(Role("drawing scale"), p, label, app.deck_view.scale, kDeckViewScaleRange, percent_text))
    mark_save_due(app, now);
}

// 14 px between the switches of a row, whatever the item spacing.
constexpr float kSwitchGap = 14.0f;

// Three switches with three effects: the clock only changes in memory, the swipes are saved at
// once, and the grid also reinstalls the theme before its save, being part of the style.
void draw_header_and_swipe_settings(DeckApp& app, const Palette& p, Instant now) {
  FlowRow row(kSwitchGap);
  // Memory only: the value reaches the file with the next save.
  switch_item(row, p, app.config.show_clock, tr(app.lang, "часы в шапке", "clock in the header"), 0.0f, 13.0f);
  bool swipes = app.config.global_gestures;
  if (switch_item(row, p, swipes, tr(app.lang, "свайпы страниц", "page swipes"), 0.0f, 13.0f)) {
    app.config.global_gestures = swipes;
    sync_and_save_config(app, now);
  }
  if (switch_item(row, p, app.config.style.grid, tr(app.lang, "сетка", "grid"), 0.0f, 13.0f)) {
    restyle(app);
    sync_and_save_config(app, now);
  }
}

void language_and_theme_card(DeckApp& app, const Palette& p, Instant now) {
  card_caption(p, tr(app.lang, "язык и тема", "language and theme"));
  draw_language_and_theme_choice(app, p, now);
  vspace(6.0f);
  draw_ui_scale_setting(app, p, now);
  vspace(2.0f);
  deck_view_scale_slider(app, p, tr(app.lang, "рисунок", "drawing"), now);
  vspace(6.0f);
  draw_header_and_swipe_settings(app, p, now);
  vspace(6.0f);
  // Unlike the other sliders the arrow size reaches the file in every frame
  // that changes it, the theme with it.
  if (noted_slider(Role("arrow size"), p, tr(app.lang, "размер стрелок", "arrow size"), app.config.style.arrow_size,
                   kArrowSizeRange, arrow_size_text)) {
    // The slider has already written the new size into the style, which is what gets installed
    // here.
    restyle(app);
    apply_write_rule(app, WriteRule::EveryChange, now);
  }
  text_line(tr(app.lang, "3 пальца влево/вправо — страницы, 4 пальца влево/вправо — компьютеры, 4 вверх — домой.",
               "3 fingers left/right — pages, 4 fingers left/right — computers, 4 up — home."),
            11.5f, p.faint);
}

// ---- language packs ----

void draw_language_pack_tools(DeckApp& app, const Palette& p, const std::filesystem::path& folder, Instant now) {
  FlowRow row;
  const char* reload = tr(app.lang, "обновить", "reload");
  const char* tmpl = tr(app.lang, "шаблон", "template");
  row.next(button_width(reload, 15.0f));
  if (plain_button(Role("reload packs"), reload, p)) reload_packs_keeping_active(app, now);
  row.next(button_width(tmpl, 15.0f));
  if (plain_button(Role("write template"), tmpl, p)) write_pack_template(app, now);
  const std::string path = folder.string();
  // A long path is moved to a line of its own but not shortened: one wider than the whole line
  // runs past the right edge.
  row.next(label_width(path, 10.5f));
  row_label(path, 10.5f, p.faint);
}

// The taps are collected and the pack is chosen after the loop, so that all lines are drawn for
// the same active pack.
void draw_language_pack_lines(const PackCardView& view, DeckApp& app, const Palette& p, Instant now) {
  FlowRow row;
  std::optional<std::string> chosen;
  // Must outlive the loop, since it counts the codes met so far. Two packs with the same code get
  // different scopes this way; tapping either passes on that same code.
  ItemKeys seen;
  for (const LangPackSummary& pack : view.packs) {
    const std::string text = pack_line_text(pack);
    row.next(button_width(text, 14.5f));
    // Opened before the button, so that its role falls inside, and closed at the end of the pass,
    // before the next pack's scope.
    const ItemScope scope(seen.next(pack.code));
    if (noted_choice(p, text, pack_line_selected(pack, view.active))) chosen = pack.code;
    // Noting the button draws nothing, so the button is still the last item and the tooltip is its
    // own.
    hover_text(pack_hover_text(pack, app.lang));
  }
  if (chosen) choose_pack(app, *chosen, now);
}

}  // namespace

void draw_language_packs_card(DeckApp& app, const Palette& p, Instant now) {
  card_caption(p, tr(app.lang, "языковые пакеты", "language packs"));
  // Read once, before the buttons: a reload tapped in this frame shows in the pack lines only in
  // the next one. The load errors are fetched after the buttons.
  const PackCardView view = read_pack_card();
  draw_language_pack_tools(app, p, view.folder, now);
  if (!view.packs.empty()) {
    draw_language_pack_lines(view, app, p, now);
    // The test for an active pack comes first, so without one the button is not drawn at all.
    if (view.active && plain_button(Role("pack off"), tr(app.lang, "выключить пакет", "turn the pack off"), p))
      turn_pack_off(app, now);
  } else {
    text_line(tr(app.lang, "положите .toml в эту папку и нажмите «обновить» — шаблон уже содержит все строки",
                 "put a .toml into this folder and press \"reload\" — the template already has every line"),
              11.5f, p.muted);
  }
  // A copy taken under the registry's lock; none is held while drawing.
  for (const std::string& error : lang_pack_errors()) text_line(error, 11.5f, p.warn);
}

namespace {

// ---- gamepad and view ----

void draw_pad_look_settings(UiLang lang, DeckViewCfg& view, const Palette& p) {
  // Memory only: the flags reach the file with the next save. Each switch,
  // the first too, comes after 14 px.
  ImGui::Indent(kSwitchGap);
  FlowRow row(kSwitchGap);
  switch_item(row, p, view.labels, tr(lang, "подписи", "labels"), 0.0f, 13.0f);
  switch_item(row, p, view.glow, tr(lang, "свечение", "glow"), 0.0f, 13.0f);
  switch_item(row, p, view.sticks, tr(lang, "стики", "sticks"), 0.0f, 13.0f);
  // Takes back exactly the indent from above; a different amount would shift what follows in the
  // card.
  ImGui::Unindent(kSwitchGap);
}

void draw_reset_view_and_binds(DeckApp& app, const Palette& p, Instant now) {
  if (plain_button(Role("reset view"), tr(app.lang, "сбросить вид", "reset view"), p)) reset_deck_view(app, now);
  ImGui::SameLine();
  if (plain_button(Role("binds"), tr(app.lang, "бинды", "binds"), p)) open_page(app, Page::Binds, now);
}

void gamepad_card(DeckApp& app, const Palette& p, Instant now) {
  card_caption(p, tr(app.lang, "геймпад и вид", "gamepad and view"));
  deck_view_scale_slider(app, p, tr(app.lang, "масштаб рисунка", "drawing scale"), now);
  draw_pad_look_settings(app.lang, app.deck_view, p);
  draw_reset_view_and_binds(app, p, now);
}

// ---- input ----

void input_card(DeckApp& app, const Palette& p) {
  card_caption(p, tr(app.lang, "ввод", "input"));
  // An empty list brings the hint on device access. The status lines below do not depend on it and
  // can appear with or without devices.
  const std::vector<std::string>& names = app.input.feed.input_device_names;
  if (names.empty())
    text_line(tr(app.lang, "устройства не найдены. добавьте пользователя в группу input.",
                 "no devices found. add the user to the input group."),
              13.0f, p.muted);
  // The state holds codes, turned into text while drawing, so these lines follow a change of
  // language.
  for (const std::string& code : app.input.input_status_codes)
    text_line(input_status_text(app.lang, code), 12.5f, p.bad);
  for (const std::string& name : names) text_line(name, 11.5f, p.muted);
  vspace(4.0f);
  text_line(config_line(app.lang), 11.0f, p.faint);
}

// ---- notifications ----

void notifications_card(DeckApp& app, const Palette& p, Instant now) {
  card_caption(p, tr(app.lang, "уведомления", "notifications"));
  {
    // Each switch has a flow row of its own: the first item of a row never joins the line before,
    // so the two stand one below the other.
    FlowRow row;
    // A copy, because set_smooth_popups does more than store the flag: it also clears the popups
    // on screen when turned off.
    bool popups = app.config.notify_popup;
    if (switch_item(row, p, popups, tr(app.lang, "плавные всплывающие окна", "smooth popup windows"), 0.0f, 13.0f))
      set_smooth_popups(app, popups, now);
  }
  {
    FlowRow row;
    if (switch_item(row, p, app.config.notify_fullscreen,
                    tr(app.lang, "показывать и в полном экране", "show them in fullscreen too"), 0.0f, 13.0f))
      sync_and_save_config(app, now);
  }
  text_line(tr(app.lang,
               "новое уведомление с пк появляется плавной карточкой поверх интерфейса; на компьютере оно остаётся "
               "системным.",
               "a new notification from the pc slides in as a card over the interface; on the computer it stays a "
               "system one."),
            11.5f, p.faint);
}

// ---- pc audio ----

void pc_audio_card(DeckApp& app, const Palette& p, Instant now) {
  card_caption(p, tr(app.lang, "звук с пк", "pc audio"));
  // The slider moves a float copy; set_pc_volume then rounds it and stores the result.
  float volume = app.config.audio.volume;
  // The volume is already a number from 0 to 100, unlike the scales. percent_text would multiply
  // it by 100 and show 35 as 3500%.
  auto text = [](float v) { return slider_value_text(SliderText::WholePercent, v); };
  if (noted_slider(Role("volume"), p, tr(app.lang, "громкость", "volume"), volume, {0.0f, 100.0f, 1.0f}, text))
    set_pc_volume(app, volume, now);
  draw_confirmations_setting(app, p, now);
  text_line(tr(app.lang, "сколько раз спросить «вы точно хотите перевести звук»",
               "how many times to ask “are you sure about moving the sound”"),
            11.5f, p.faint);
}

// ---- share with the pc ----

void saved_switch(DeckApp& app, const Palette& p, bool& value, const char* label, Instant now) {
  // A new row for each call puts every such switch on its own line. The value is a reference into
  // the config, so it is already changed when the save runs.
  FlowRow row;
  if (switch_item(row, p, value, label, 0.0f, 13.0f)) sync_and_save_config(app, now);
}

void draw_share_quality_settings(DeckApp& app, const Palette& p, Instant now) {
  // Half of the space less the 12 px gap, at least 160 px. With 600 px each slider gets 294 and
  // both fit on one line; with 300 px the minimum applies, 160 + 12 + 160 = 332 no longer fits,
  // and the second slider wraps.
  const float width = std::max((ImGui::GetContentRegionAvail().x - 12.0f) * 0.5f, 160.0f);
  FlowRow row(12.0f);
  row.next(width);
  std::uint32_t fps = app.config.mirror_fps;
  if (noted_int_slider(Role("frames per second"), p, tr(app.lang, "кадров в секунду", "frames per second"), fps, 1,
                       static_cast<std::int32_t>(kShareFpsMax), width))
    set_share_fps(app, fps, now);
  row.next(width);
  // Held in 32 bits because the slider needs a reference to that type; set_share_quality narrows
  // it to a byte. The lower bound of 30 is kept by the slider alone, as the setter only caps the
  // top.
  std::uint32_t quality = app.config.mirror_quality;
  if (noted_int_slider(Role("quality"), p, tr(app.lang, "качество", "quality"), quality, 30,
                       static_cast<std::int32_t>(kShareQualityMax), width))
    set_share_quality(app, quality, now);
}

void share_card(DeckApp& app, const Palette& p, Instant now) {
  card_caption(p, tr(app.lang, "трансляция на пк", "share with the pc"));
  saved_switch(app, p, app.config.mirror_deck, tr(app.lang, "показывать экран деки на пк", "show the deck screen on the pc"),
               now);
  text_line(tr(app.lang,
               "кадры идут только пока на пк открыта страница «стим дек» и включено наблюдение; в простое дека не "
               "передаёт ни картинки, ни звука.",
               "frames go only while the pc's “steam deck” page is open and watching; an idle deck sends neither a "
               "picture nor sound."),
            11.5f, p.faint);
  draw_share_quality_settings(app, p, now);
  saved_switch(app, p, app.config.mirror_sound,
               tr(app.lang, "звук деки вместе с экраном", "the deck's sound along with the picture"), now);
  text_line(tr(app.lang, "звук играет на компьютере, пока открыта страница «стим дек»; запись идёт только тогда же.",
               "the sound plays on the computer while the “steam deck” page is open; recording runs only then too."),
            11.5f, p.faint);
  // These status lines take no space while there is nothing to report: the first two come as empty
  // optionals, the last as an empty string.
  if (auto line = share_sound_line(app)) text_line(std::move(*line), 11.5f, p.warn);
  if (auto line = frames_sent_line(app)) text_line(std::move(*line), 10.5f, p.faint);
  if (!app.share.share_frame_error.empty()) text_line(app.share.share_frame_error, 11.5f, p.warn);
}

// ---- about ----

void draw_about_and_quit(const Palette& p, UiLang lang) {
  // Taken before the group, while the cursor is still at the left edge; cursor plus available
  // width is then the card's right edge.
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  // The group makes one item of the name and the version, so the button can stand beside both
  // lines.
  ImGui::BeginGroup();
  styled_label(sized_text("vantilane", 18.0f, p.strong));
  styled_label(sized_text(program_version_text(), 11.0f, p.faint));
  ImGui::EndGroup();
  right_aligned("quit", right, [&] {
    if (plain_button(Role("quit"), tr(lang, "выйти", "quit"), p)) request_close();
  });
}

}  // namespace

void draw_settings_page(DeckApp& app, const Palette& p, Instant now) {
  page_header(p.strong, p.muted, tr(app.lang, "настройки", "settings"),
              tr(app.lang, "вид, язык и поведение приложения на деке.",
                 "look, language and behaviour of the app on the deck."));
  // Each card is a scope of its own: the cards of other folders drawn here
  // (the sound confirmations) may use the same roles.
  const auto card = [&p](const char* key, const std::function<void()>& body) {
    // The inner body refers to `key` and `body` of this call, so it has to run before section_card
    // returns. The scope opens inside the card and closes with its content.
    section_card(p, [&] {
      ItemScope scope(key);
      body();
    });
  };
  card("device", [&] { device_card(app, p, now); });
  card("language and theme", [&] { language_and_theme_card(app, p, now); });
  card("language packs", [&] { draw_language_packs_card(app, p, now); });
  card("gamepad and view", [&] { gamepad_card(app, p, now); });
  card("input", [&] { input_card(app, p); });
  card("notifications", [&] { notifications_card(app, p, now); });
  card("pc audio", [&] { pc_audio_card(app, p, now); });
  card("share", [&] { share_card(app, p, now); });
  {
    // This card is drawn without section_card around it, but under a scope like the others, so
    // that its roles do not meet theirs. The braces end the scope before the next card.
    ItemScope scope("updates");
    draw_updates_card(app, p);
  }
  card("components", [&] { draw_components_section(app, p); });
  card("about", [&] { draw_about_and_quit(p, app.lang); });
}

}  // namespace vtl
