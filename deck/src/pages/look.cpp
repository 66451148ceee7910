/*
 * Draws the look page as a column of section cards and gathers the frame's edits into one commit.
 * draw_look_page takes working copies of the style and sound settings, the sections edit those
 * copies and raise a changed flag, and commit_look_frame writes them back at the end. Dark mode
 * and the ui scale are written straight to the app instead. Presets and the user's packs come from
 * a cached listing, which saving, importing or deleting a pack marks stale for the next frame. The
 * macro has to come before imgui.h, which only then provides the ImVec2 operators used here.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "pages/look.hpp"

#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/deck_app.hpp"
#include "app/nav_bar.hpp"
#include "app/top_bar.hpp"
#include "app/toast.hpp"
#include "pages/look_model.hpp"
#include "pages/page_kit.hpp"
#include "pages/theme_editor.hpp"
#include "theme/packs.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/toolkit_window.hpp"
#include "theme/style.hpp"
#include "theme/widgets.hpp"
#include "theme/widgets_internal.hpp"
#include "util/paths.hpp"
#include "viz_stage/stage_settings.hpp"

namespace vtl {
namespace {

// Hands over bare data pointers, so both texts must end in a null character, as string literals
// do.
const char* tr_pair(UiLang lang, TextPair t) { return tr(lang, t.ru.data(), t.en.data()); }


void space(float px) { ImGui::Dummy(ImVec2(0.0f, px)); }

// Each switch edits its ThemeCfg field in place through the member pointer. changed is only ever
// raised, so an edit noted by an earlier section is kept.
void theme_switches(std::span<const LookSwitch> items, ThemeCfg& theme, const Palette& p, bool& changed,
                    UiLang lang, float trailing) {
  FlowRow row;
  for (const LookSwitch& s : items)
    if (switch_item(row, p, theme.*s.field, tr_pair(lang, s.label), trailing)) changed = true;
}

// Edits a local value and stores it through apply_look_slider, because the grid step and grid
// alpha must also reach the theme CSS. The role uses the English label in either language, so the
// control keeps its identity when the interface language changes.
void theme_slider(const LookSlider& s, ThemeCfg& theme, const Palette& p, bool& changed, UiLang lang) {
  float value = theme.*s.field;
  auto text = [&s](float v) { return slider_value_text(s.text, v); };
  if (float_slider_row(Role(s.label.en), p, tr_pair(lang, s.label), value, s.min, s.max, s.step, text).changed) {
    apply_look_slider(theme, s, value);
    changed = true;
  }
}

// Refers to the last submitted item, so it must be called right after the control it explains.
void hover_text(const char* text) {
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_ForTooltip)) ImGui::SetTooltip("%s", text);
}

// ---- sections ----

void look_theme_presets(const std::vector<ThemePreset>& presets, const Palette& p, ThemeCfg& theme,
                        std::string& css_edit_text, bool& changed) {
  // A preset counts as selected by its background colour alone: presets that share a background
  // light up together, and none does when the current CSS has no readable --bg.
  const std::optional<Colour> current_bg = theme_background(theme.css);
  FlowRow row(8.0f);
  std::optional<std::string> tapped;
  // Addons may bring themes of one id.
  ItemKeys seen;
  for (const ThemePreset& preset : presets) {
    const bool selected = preset_selected(preset, current_bg);
    kit::ButtonLook look;
    look.text = sized_text(preset.title, 13.5f, selected ? p.strong : p.muted);
    look.fill = selected ? p.accent_soft : p.well;
    look.outline = selected ? p.accent : p.line;
    look.rounding = corner_rule_a(p.radius);
    look.min = {0.0f, 38.0f};
    row.next(button_width(preset.title, 13.5f));
    const ItemScope scope(seen.next(preset.id));
    if (kit::framed_button(Role("preset"), look).tapped) tapped = preset.id;
  }
  // Applied after the loop, so the whole row is drawn against one and the same theme.
  if (tapped) {
    select_theme_pack(theme, *tapped, css_edit_text);
    changed = true;
  }
}

// app.dark is not part of the working theme. Raising changed is still needed, because it makes the
// commit at the end of the page call apply_theme with the new mode.
void look_dark_light(DeckApp& app, const Palette& p, bool& changed) {
  bool dark = app.dark;
  ImGui::BeginGroup();
  const char* mode = app.dark ? tr(app.lang, "тёмная", "dark") : tr(app.lang, "светлая", "light");
  const Response sw = toggle_switch(Role("dark mode"), dark, p);
  note_control(mode, sw.rect);
  if (sw.changed) {
    app.dark = dark;
    changed = true;
  }
  inline_label(mode, 13.0f, p.muted);
  ImGui::SameLine(0.0f, 0.0f);
  // The spacer sits inside the group, so the 18 px to the next control count as part of this one's
  // width.
  ImGui::Dummy(ImVec2(18.0f, 1.0f));
  ImGui::EndGroup();
}

// Edits app.config directly and marks the save itself. The later commit replaces only the style
// and sound settings, so the new scale survives it. The range is 0.75 to 1.5 on a handheld and
// 0.75 to 1.7 elsewhere; both spans, 0.75 and 0.95, give a step of 0.01.
void ui_zoom_slider(DeckApp& app, const Palette& p, std::chrono::steady_clock::time_point now) {
  const float max = ui_scale_max(is_handheld());
  auto text = [](float v) { return slider_value_text(SliderText::Percent, v); };
  if (float_slider_row(Role("ui scale"), p, tr(app.lang, "масштаб ui", "ui scale"), app.config.ui_scale, 0.75f, max,
                       slider_step_for_range(0.75f, max), text)
          .changed)
    mark_save_due(app, now);
}

// One row: the shown switch, the page's glyph and title, and the two move buttons at the right
// edge. Showing a page appends it to the end of the order, and the move buttons do nothing for a
// hidden page, because move_page does not find it.
void look_page_order_row(std::vector<Page>& order, Page page, const Palette& p, UiLang lang) {
  ItemScope scope(page_id(page));
  // Measured before anything is drawn, while the cursor still stands at the row's left edge.
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  bool on = page_in_order(order, page);
  if (toggle_switch(Role("shown"), on, p).changed) set_page_shown(order, page, on);
  // Takes the rectangle of the last item, so it must follow the switch directly. The glyph and
  // title below are painted into the draw list without submitting items, which leaves the switch
  // as the item that SameLine continues from.
  const ImRect sw(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  const float cy = sw.GetCenter().y;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  draw_styled_text_at(dl, glyph_text(glyph_utf8(page_glyph(page)), p.faint, 14.0f), ImVec2(sw.Max.x + 10.0f, cy),
                      ImVec2(0.0f, 0.5f));
  draw_styled_text_at(dl, sized_text(tr_pair(lang, page_title_pair(page)), 12.5f, p.muted),
                      ImVec2(sw.Max.x + 32.0f, cy), ImVec2(0.0f, 0.5f));
  ImGui::SameLine();
  // Two 26 px buttons and a 6 px gap put the first one 58 px left of the edge; 13 px is half a
  // button, which centres them on the switch.
  ImGui::SetCursorScreenPos(ImVec2(right - 26.0f * 2 - 6.0f, cy - 13.0f));
  const bool up = square_icon_button(Role("up"), "\uE5D8", p, false, 26.0f).tapped;
  hover_text(tr(lang, "выше", "move up"));
  ImGui::SameLine(0.0f, 6.0f);
  const bool down = square_icon_button(Role("down"), "\uE5DB", p, false, 26.0f).tapped;
  hover_text(tr(lang, "ниже", "move down"));
  if (up) move_page(order, page, -1);
  if (down) move_page(order, page, +1);
}

// The rows follow the default order, not the edited one, so a row stays under the pointer while
// its page moves. The order is rebuilt from theme.pages on each call, and the untouched copy lets
// store_page_order tell whether the user changed anything.
void page_order_editor(ThemeCfg& theme, const Palette& p, bool& changed, UiLang lang) {
  std::vector<Page> order = build_nav_order(theme.pages);
  const std::vector<Page> kept = order;
  ItemScope scope("page order");
  for (Page page : default_nav_order()) look_page_order_row(order, page, p, lang);
  if (store_page_order(theme, order, kept)) changed = true;
}

// An empty list means that all tiles are shown, so the state is read and written through
// home_tile_on and set_home_tile rather than by looking into the list here.
void look_item_switches(std::vector<std::string>& tiles, const Palette& p, bool& changed, UiLang lang) {
  FlowRow row;
  ItemScope scope("home tiles");
  for (const HomeTileItem& item : home_tile_items()) {
    bool on = home_tile_on(tiles, item.id);
    ItemScope tile(item.id);
    if (switch_item(row, p, on, tr_pair(lang, item.label), 10.0f)) {
      set_home_tile(tiles, item.id, on);
      changed = true;
    }
  }
}

// Works with two texts: app.look.css_edit_text is the editor's buffer and theme.css the working
// theme. Typing copies the buffer into the theme at once, while reset goes the other way and
// refills the buffer from the default CSS.
void css_section(DeckApp& app, const Palette& p, ThemeCfg& theme, bool& changed) {
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  const char* reset = tr(app.lang, "сброс", "reset");
  const char* apply = tr(app.lang, "применить", "apply");
  // The group keeps the 14 px drop to the caption alone; SameLine then continues from the top of
  // the row, where the buttons belong.
  ImGui::BeginGroup();
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 14.0f);
  card_caption(p, tr(app.lang, "css темы", "theme css"));
  ImGui::EndGroup();
  ImGui::SameLine();
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  const float both = button_width(apply, 15.5f) + gap + button_width(reset, 15.0f);
  // Right-aligns the two buttons, but never further left than the end of the caption, so on a
  // narrow page they do not cover it.
  ImGui::SetCursorScreenPos(ImVec2(std::max(ImGui::GetCursorScreenPos().x, right - both), ImGui::GetCursorScreenPos().y));
  if (filled_button(Role("apply css"), apply, p.accent, p.radius).tapped) {
    theme.css = app.look.css_edit_text;
    changed = true;
  }
  ImGui::SameLine();
  if (themed_button(Role("reset css"), reset, p).tapped) {
    theme.css = grid_theme_css();
    app.look.css_edit_text = theme.css;
    changed = true;
  }

  // The editor in the theme's monospace text style, scaled with its fonts.
  bool edited = false;
  {
    ScopedTextSize mono(monospace_text_size(), FontFamily::Monospace);
    // Twelve lines, measured while the monospace font is active so that the box fits the text it
    // holds. The width of -FLT_MIN below stretches the editor to the right edge.
    const float height = ImGui::GetTextLineHeight() * 12 + ImGui::GetStyle().FramePadding.y * 2;
    edited = input_text_multiline("##css", &app.look.css_edit_text, ImVec2(-FLT_MIN, height));
  }
  if (edited) {
    theme.css = app.look.css_edit_text;
    changed = true;
  }
  styled_label(sized_text(tr(app.lang, "переменные: --bg, --card, --ink, --muted, --line, --accent и их light- версии.",
                             "variables: --bg, --card, --ink, --muted, --line, --accent and their light- versions."),
                          11.0f, p.faint),
               true);
}

void look_save_pack(DeckApp& app, const Palette& p, ThemeCfg& theme, bool& changed,
                    std::chrono::steady_clock::time_point now) {
  ImGui::SetNextItemWidth(220.0f);
  input_text_with_hint("##pack-name", tr(app.lang, "имя пака", "pack name"), &app.look.pack_name_text);
  ImGui::SameLine();
  // Both fields are drawn before this early return, so the row looks the same whether or not the
  // button was tapped.
  if (!themed_button(Role("save pack"), tr(app.lang, "сохранить текущий css", "save current css"), p).tapped) return;
  // Saves the working CSS, including what was typed in the editor above during this frame. The
  // last argument is the stem used for the theme id when the written file's name yields none.
  auto saved = save_pack(app.look.pack_name_text, theme.css, "my-theme");
  // On failure the typed name stays in its field so the user can correct it and try again.
  if (!saved) {
    show_toast_text(app, std::string(tr(app.lang, "пак", "pack")) + ": " + saved.error(), ToastKind::Error, now);
    return;
  }
  // Selecting the new pack also resets the corner radius and the grid settings, as tapping a
  // preset does.
  select_theme_pack(theme, saved->theme_id, app.look.css_edit_text);
  app.look.pack_name_text.clear();
  // The listing of this frame is already in use, so the new pack shows up when the next frame
  // reads the folders again.
  app.look.listings.stale = true;
  changed = true;
  show_toast_text(app, std::string(tr(app.lang, "пак сохранён:", "pack saved:")) + " " + saved->path.string(),
                  ToastKind::Info, now);
}

void look_import_pack(DeckApp& app, const Palette& p, ThemeCfg& theme, bool& changed,
                      std::chrono::steady_clock::time_point now) {
  ImGui::SetNextItemWidth(360.0f);
  input_text_with_hint("##import-path", tr(app.lang, "путь к .css файлу", "path to a .css file"),
                       &app.look.import_path_text);
  ImGui::SameLine();
  const char* import = tr(app.lang, "импортировать", "import");
  const Response tapped = themed_button(Role("import pack"), import, p);
  note_control(import, tapped.rect);
  if (!tapped.tapped) return;
  // The pack name field of the save row also names the import; if it is blank, the file's own stem
  // is used.
  ImportOutcome out = import_pack(app.look.import_path_text, app.look.pack_name_text, home_dir());
  if (out.failure != ImportOutcome::Failure::None) {
    // The prefix tells the user which step failed: reading the chosen file, or writing the pack.
    const char* what =
        out.failure == ImportOutcome::Failure::File ? tr(app.lang, "файл", "file") : tr(app.lang, "пак", "pack");
    show_toast_text(app, std::string(what) + ": " + out.error, ToastKind::Error, now);
    return;
  }
  select_theme_pack(theme, out.pack.theme_id, app.look.css_edit_text);
  app.look.import_path_text.clear();
  app.look.listings.stale = true;
  changed = true;
  show_toast_text(app, std::string(tr(app.lang, "пак добавлен:", "pack added:")) + " " + out.pack.path.string(),
                  ToastKind::Info, now);
}

void look_pack_list(DeckApp& app, const Palette& p, ThemeCfg& theme, bool& changed) {
  // A reference into the cached listing, so the listing must not be replaced while the loop below
  // walks it.
  const std::vector<std::string>& ids = app.look.listings.listings.pack_ids;
  if (ids.empty()) {
    small_label(tr(app.lang,
                   "пока нет своих паков. сохраните текущий css или импортируйте файл — он появится в списке пресетов.",
                   "no custom packs yet. save the current css or import a file and it appears in the presets list."),
                p.muted);
    return;
  }
  FlowRow row;
  std::optional<std::string> select, remove;
  ItemKeys seen;
  for (const std::string& id : ids) {
    const std::string_view name = custom_pack_name(id);
    // Name button, 4 px gap and 24 px delete button are measured as one item, so a row break
    // cannot part them.
    row.next(button_width(name, 15.0f) + 4.0f + 24.0f);
    const ItemScope scope(seen.next(id));
    ImGui::BeginGroup();
    if (themed_button(Role("select"), name, p).tapped) select = id;
    ImGui::SameLine(0.0f, 4.0f);
    const float h = ImGui::GetItemRectSize().y;
    // Centres the smaller delete button on the name button: with a height of 38, (38 - 24) / 2
    // moves it down by 7 px.
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + std::max(0.0f, (h - 24.0f) * 0.5f));
    if (toolkit_button("##delete", ImVec2(24.0f, 24.0f))) remove = std::string(name);
    // The cross is painted over a button without a visible label. Painting submits no item, so the
    // rectangle here and the tooltip below both still refer to the button.
    draw_styled_text_at(ImGui::GetWindowDrawList(), glyph_text("\uE5CD", p.faint, 14.0f),
                        (ImGui::GetItemRectMin() + ImGui::GetItemRectMax()) * 0.5f, ImVec2(0.5f, 0.5f));
    hover_text(tr(app.lang, "удалить пак", "delete pack"));
    ImGui::EndGroup();
  }
  // Both taps are only noted in the loop and carried out here, once the whole list is drawn.
  if (select) {
    select_theme_pack(theme, *select, app.look.css_edit_text);
    changed = true;
  }
  if (remove) {
    // Takes the name without its prefix, since the file name is built from it. The working theme
    // is left alone, so deleting the pack in use does not change how the deck looks.
    delete_theme_pack(*remove);  // a failure leaves the file in the list
    app.look.listings.stale = true;
  }
}

// ---- sounds ----

void play_with(DeckApp& app, const SoundCfg& sound, SoundCue cue) {
  if (!app.services.play_cue) return;
  // The sound settings passed in may hold edits that are not committed yet. When they equal the
  // saved ones the config is used as it is; otherwise a copy with the edited sound is played, so a
  // preview has the new pack, file or volume in the very frame of the tap.
  if (sound == app.config.sound) {
    app.services.play_cue(app.config, cue);
    return;
  }
  DeckConfig with = app.config;
  with.sound = sound;
  app.services.play_cue(with, cue);
}

void look_sounds_switch(DeckApp& app, SoundCfg& sound, bool& changed, const Palette& p) {
  struct PackChoice {
    const char* title;
    const char* id;
  };
  static constexpr PackChoice kPacks[] = {{"Grid", "grid"}, {"Pop", "pop"}, {"Soft", "soft"}, {"Chip", "chip"}};
  FlowRow row;
  const char* label = tr(app.lang, "звуки интерфейса", "interface sounds");
  // The switch (52), its gap (8), the label and the trailing spacer (18) are announced as one
  // width, matching what the group below draws.
  row.next(52.0f + 8.0f + label_width(label, 13.0f) + 18.0f);
  ImGui::BeginGroup();
  if (toggle_switch(Role("sounds"), sound.enabled, p).changed) {
    changed = true;
    // A click confirms switching on; switching off stays silent.
    if (sound.enabled) play_with(app, sound, SoundCue::Click);
  }
  inline_label(label, 13.0f, p.muted);
  ImGui::SameLine(0.0f, 0.0f);
  ImGui::Dummy(ImVec2(18.0f, 1.0f));
  ImGui::EndGroup();
  const char* pack = tr(app.lang, "набор", "pack");
  row.next(label_width(pack, 13.0f));
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 12.0f);
  styled_label(sized_text(pack, 13.0f, p.muted));
  for (const PackChoice& c : kPacks) {
    row.next(button_width(c.title, 14.5f));
    // Tapping the pack already in use is ignored. The pack is stored before the click plays, so
    // the user hears the newly chosen one.
    if (choice_button(Role(std::string("pack ") + c.id), p, c.title, sound.pack == c.id) && sound.pack != c.id) {
      sound.pack = c.id;
      changed = true;
      play_with(app, sound, SoundCue::Click);
    }
  }
}

void look_sound_event_rows(DeckApp& app, const SoundCfg& sound, const Palette& p) {
  FlowRow row;
  for (SoundCue cue : kSoundCues) {
    auto [ru, en] = sound_cue_label(cue);
    const char* label = tr(app.lang, ru, en);
    row.next(button_width(label, 15.0f));
    // The role is built from the cue's name rather than its translated label, so it does not
    // depend on the language.
    if (themed_button(Role(std::string("play ") + std::string(sound_cue_name(cue))), label, p).tapped)
      play_with(app, sound, cue);
  }
}

// One row per cue: its label, the path of a custom file and a play button. The scope by cue name
// keeps the equally named fields and buttons of the rows apart.
void look_sound_file_rows(DeckApp& app, SoundCfg& sound, bool& changed, const Palette& p) {
  for (SoundCue cue : kSoundCues) {
    auto [ru, en] = sound_cue_label(cue);
    ItemScope scope(sound_cue_name(cue));
    ImRect box = kit::reserve(ImVec2(116.0f, 24.0f));
    draw_styled_text_at(ImGui::GetWindowDrawList(), sized_text(tr(app.lang, ru, en), 12.5f, p.muted),
                        ImVec2(box.Min.x, box.GetCenter().y), ImVec2(0.0f, 0.5f));
    ImGui::SameLine(0.0f, 4.0f);
    // The copy is ours to edit; the sound module only hands out the field.
    std::string& file = const_cast<std::string&>(sound_cue_file(sound, cue));
    // Leaves 52 px for the 40 px play button and the spacing before it, yet keeps the field at
    // least 80 px wide on a narrow page.
    ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x - 52.0f, 80.0f));
    if (input_text_with_hint("##file", "/home/deck/sounds/click.wav", &file)) changed = true;
    ImGui::SameLine();
    kit::ButtonLook look;
    look.text = sized_text("\u25B6", 14.0f, p.ink);
    look.fill = p.card;
    look.outline = p.line_strong;
    look.min = {40.0f, 28.0f};
    // Plays with the path as it stands in the field, even before the commit.
    if (kit::framed_button(Role("play file"), look).tapped) play_with(app, sound, cue);
  }
}

// Raises sound_changed instead of the theme's flag, so a sound edit is saved without installing
// and applying the theme again. The slider works on a float copy, and store_sound_volume rounds it
// back to a whole percent. The custom files header is opened without a tree push, so it needs no
// matching pop.
void sounds_section(DeckApp& app, const Palette& p, LookFrame& frame) {
  card_caption(p, tr(app.lang, "звуки", "sounds"));
  look_sounds_switch(app, frame.sound, frame.sound_changed, p);
  float volume = frame.sound.volume;
  auto text = [](float v) { return slider_value_text(SliderText::WholePercent, v); };
  if (float_slider_row(Role("volume"), p, tr(app.lang, "громкость", "volume"), volume, 0.0f, 100.0f, 1.0f, text)
          .changed) {
    store_sound_volume(frame.sound, volume);
    frame.sound_changed = true;
  }
  space(4.0f);
  look_sound_event_rows(app, frame.sound, p);
  // The toolkit's collapsing header without a frame: arrow and title.
  if (tree_node(tr(app.lang, "свои файлы", "custom files"), ImGuiTreeNodeFlags_NoTreePushOnOpen))
    look_sound_file_rows(app, frame.sound, frame.sound_changed, p);
}

}  // namespace

// Draws the body first and the card afterwards, since the card's height follows from the body. A
// body 100 px high gives a card of 136 px, with 18 px above and below.
void section_card(const Palette& p, const std::function<void()>& body) {
  constexpr float kMargin = 18.0f;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;

  // The body draws on the upper channel; the card goes under it once its
  // height is known.
  ImDrawListSplitter splitter;
  // A splitter of its own leaves the draw list's built-in channels free for the body.
  splitter.Split(dl, 2);
  splitter.SetCurrentChannel(dl, 1);
  // Moves the right edge inwards for the body, so controls that fill the available width stop 18
  // px short of the outline.
  with_right_edge(start.x + width - kMargin, [&] {
    begin_group_at(start + ImVec2(kMargin, kMargin));
    body();
    ImGui::EndGroup();
  });
  // Reads the rectangle of the group closed just above, so no item may be submitted in between.
  const float bottom = ImGui::GetItemRectMax().y + kMargin;

  splitter.SetCurrentChannel(dl, 0);
  const ImRect card(start, ImVec2(start.x + width, bottom));
  const float r = corner_rule_a(p.radius);
  kit::fill_rect(dl, card, p.card, r);
  kit::outline_inside(dl, card, p.line, 1.0f, r);
  // Merging puts channel 0 before channel 1, which places the fill and outline under the body
  // although they were drawn later.
  splitter.Merge(dl);

  // Cards stand 8 px apart.
  ImGui::SetCursorScreenPos(start);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 8.0f));
  // Goes back to the card's corner and claims its full size as one item, so that the next card
  // starts below the margin and not right below the body.
  ImGui::Dummy(ImVec2(width, bottom - start.y));
  ImGui::PopStyleVar();
}

// The order matters: refresh the listing, copy the settings, draw the sections, commit. A section
// that wrote style or sound straight to app.config would lose its edit as soon as the commit
// replaced that part.
void draw_look_page(DeckApp& app, const Palette& p, std::chrono::steady_clock::time_point now) {
  const UiLang lang = app.lang;
  if (look_listings_due(app.look.listings, static_cast<std::uint64_t>(ImGui::GetFrameCount()), now))
    app.look.listings.listings = read_look_listings();

  page_header(p.strong, p.muted, tr(lang, "вид", "look"),
              tr(lang, "всё, что можно настроить: палитра, css, плотность, страницы и звуки.",
                 "everything you can tune: palette, css, density, pages and sounds."));
  LookFrame frame = begin_look_frame(app.config);
  // theme and changed refer into frame, so what the sections write through them is what the commit
  // sees.
  ThemeCfg& theme = frame.theme;
  bool& changed = frame.changed;

  // Each section is a scope of its own: the page also draws other folders'
  // settings (the stage's), whose controls may carry the same roles.
  section_card(p, [&] {
    ItemScope scope("presets");
    card_caption(p, tr(lang, "пресеты", "presets"));
    look_theme_presets(app.look.listings.listings.presets, p, theme, app.look.css_edit_text, changed);
    space(4.0f);
    look_dark_light(app, p, changed);
    ui_zoom_slider(app, p, now);
  });

  section_card(p, [&] {
    ItemScope scope("palette");
    card_caption(p, tr(lang, "палитра", "palette"));
    space(2.0f);
    small_label(tr(lang, "тёмная", "dark"), p.faint);
    if (show_colour_editor(p, theme, "", lang)) changed = true;
    space(8.0f);
    small_label(tr(lang, "светлая", "light"), p.faint);
    if (show_colour_editor(p, theme, "light", lang)) changed = true;
  });

  section_card(p, [&] {
    ItemScope scope("grid and density");
    card_caption(p, tr(lang, "сетка и плотность", "grid and density"));
    space(2.0f);
    theme_switches(density_switches(), theme, p, changed, lang, 12.0f);
    for (const LookSlider& s : grid_sliders()) theme_slider(s, theme, p, changed, lang);
    // The slider works on a copy, so the theme's column count is written only when the user
    // changes it.
    std::uint32_t columns = theme.tile_columns;
    if (int_slider_row(Role("columns"), p, tr(lang, "колонки", "columns"), columns, 1, 4).changed) {
      theme.tile_columns = columns;
      changed = true;
    }
    if (is_handheld())
      styled_label(sized_text(tr(lang, "на деке всегда три колонки", "the deck always uses three columns"), 11.5f,
                              p.faint));
  });

  section_card(p, [&] {
    ItemScope scope("interface");
    card_caption(p, tr(lang, "интерфейс", "interface"));
    theme_switches(nav_switches(), theme, p, changed, lang, 12.0f);
    for (const LookSlider& s : nav_sliders()) theme_slider(s, theme, p, changed, lang);
    space(6.0f);
    card_caption(p, tr(lang, "навбар", "navbar"));
    page_order_editor(theme, p, changed, lang);
    theme_slider(navbar_icon_slider(), theme, p, changed, lang);
    // Wraps the single switch in a span of one. This needs the accessor to return a reference to a
    // lasting object, which it does.
    theme_switches(std::span(&navbar_on_top_switch(), 1), theme, p, changed, lang, 0.0f);
    space(4.0f);
    card_caption(p, tr(lang, "плитки на главной", "home tiles"));
    look_item_switches(theme.home_tiles, p, changed, lang);
  });

  section_card(p, [&] {
    ItemScope scope("css");
    css_section(app, p, theme, changed);
  });

  section_card(p, [&] {
    ItemScope scope("packs");
    card_caption(p, tr(lang, "свои паки оформления", "custom theme packs"));
    styled_label(sized_text(std::string(tr(lang, "папка:", "folder:")) + " " + themes_dir().string(), 11.0f, p.faint),
                 true);
    space(4.0f);
    look_save_pack(app, p, theme, changed, now);
    look_import_pack(app, p, theme, changed, now);
    look_pack_list(app, p, theme, changed);
  });

  section_card(p, [&] {
    ItemScope scope("sounds");
    sounds_section(app, p, frame);
  });

  // Gets the app rather than the frame's copies, and runs before the commit, which overwrites
  // app.config's style and sound if they were flagged.
  viz_stage_settings_page(app, p, now);

  // The commit: installed and applied at once, saved once the user pauses.
  const LookCommit commit = commit_look_frame(frame, app.config, app.look.css_edit_text);
  // This frame was drawn with the old palette, so a repaint is requested to show the new one.
  // Recording applied_dark notes which mode the toolkit style now has.
  if (commit.theme_installed) {
    apply_theme(ImGui::GetCurrentContext(), app.dark);
    app.applied_dark = app.dark;
    request_repaint();
  }
  if (commit.save) mark_save_due(app, now);
}

}  // namespace vtl
