/*
 * Draws the part of the bind editor that sets what triggers a bind: its name, the trigger kind,
 * the fields of that kind and the capture row. The form is rebuilt each frame and edits the
 * editor's trigger in place, except that a gesture's kind, fingers and direction go through
 * GestureCopies and combo text stays in the editor's own strings. draw_trigger_form picks the
 * field block by the alternative the trigger holds after the kind chips were handled.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include <imgui.h>
#include <imgui_internal.h>
#include <misc/cpp/imgui_stdlib.h>

#include <array>
#include <string>

#include "app/deck_app.hpp"
#include "binds/bind_capture.hpp"
#include "binds/binds_draw.hpp"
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

// The chip highlight compares against the variant index, so reordering the alternatives of the
// trigger would light the wrong chip. `kind` is read once, before the chips, so a tap changes the
// highlight on the next frame.
void draw_trigger_kind_row(BindEditor& editor, UiLang lang, const Palette& p) {
  const std::size_t kind = editor.trigger.v.index();  // gesture, button, combo
  if (chip(Role("kind:button"), p, tr(lang, "кнопка", "button"), kind == 1, "kind:button"))
    choose_trigger_kind(editor, TriggerKindChoice::Button);
  ImGui::SameLine();
  if (chip(Role("kind:gesture"), p, tr(lang, "жест", "gesture"), kind == 0, "kind:gesture"))
    choose_trigger_kind(editor, TriggerKindChoice::Gesture);
  ImGui::SameLine();
  if (chip(Role("kind:combo"), p, tr(lang, "комбо", "combo"), kind == 2, "kind:combo"))
    choose_trigger_kind(editor, TriggerKindChoice::Combo);
}

// Continues the current line; the frame height as row height lines the text up with the input
// boxes beside it.
void inline_caption(std::string_view text, float size, Colour colour) {
  ImGui::SameLine();
  row_label(text, size, colour, ImGui::GetFrameHeight());
}

// The inputs write straight into the trigger. The heading is drawn before them, so a typed change
// shows there one frame later.
void draw_button_fields(Trigger::Button& button, UiLang lang, const Palette& p) {
  label(button.label + " · " + button.code, 13.0f, p.accent);
  ImGui::BeginGroup();
  row_label(tr(lang, "код", "code"), 12.5f, p.muted, ImGui::GetFrameHeight());
  ImGui::SetNextItemWidth(90);
  input_text("##button-code", &button.code);
  inline_caption(tr(lang, "имя", "name"), 12.5f, p.muted);
  ImGui::SetNextItemWidth(120);
  input_text("##button-label", &button.label);
  ImGui::EndGroup();
  label(std::string(tr(lang, "устройство", "device")) + ": " + button.device, 11.5f, p.faint);
}

// Draws the 8 by 8 cells and changes `zone` on a tap. With 15 px cells and 2 px gaps a row is 8 *
// 15 + 7 * 2 = 134 px wide; kGap applies between columns only, the distance between rows comes
// from the ImGui style.
void draw_zone_grid(std::optional<PadZone>& zone, UiLang lang, const Palette& p) {
  constexpr float kCell = 15.0f, kGap = 2.0f;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // Cells are coloured from this snapshot, so a tap halfway through the loop can't leave the grid
  // drawn half from the old zone and half from the new one.
  const std::optional<PadZone> shown = zone;
  for (std::uint8_t row = 0; row < 8; ++row) {
    for (std::uint8_t col = 0; col < 8; ++col) {
      if (col > 0) ImGui::SameLine(0.0f, kGap);
      // A cell is the pad's zone it stands for.
      const ItemScope cell(zone_code(PadZone{col, row, 1}));
      // Read before the button is submitted, because the button moves the cursor on.
      const ImVec2 pos = ImGui::GetCursorScreenPos();
      const bool tapped = invisible_button("cell", ImVec2(kCell, kCell));
      const bool hovered = ImGui::IsItemHovered();
      const ImRect rect(pos, pos + ImVec2(kCell, kCell));
      note_control("cell:" + std::to_string(col) + "," + std::to_string(row), rect);
      // The selection wins over hover: a cell that is the zone or lies inside it keeps its accent
      // fill, and only a plain cell gets the hover fill.
      switch (zone_cell_look(shown, col, row)) {
        case CellLook::Exact: dl->AddRectFilled(rect.Min, rect.Max, im_colour(p.accent)); break;
        case CellLook::Inside: dl->AddRectFilled(rect.Min, rect.Max, im_colour(at_strength(p.accent, 0.35f))); break;
        case CellLook::Plain:
          if (hovered) dl->AddRectFilled(rect.Min, rect.Max, im_colour(p.well));
          break;
      }
      // The half pixel inset puts the one pixel outline on pixel centres, inside the cell.
      dl->AddRect(rect.Min + ImVec2(0.5f, 0.5f), rect.Max - ImVec2(0.5f, 0.5f), im_colour(at_strength(p.line, 0.7f)));
      if (hovered) ImGui::SetTooltip("%s", zone_label(PadZone{col, row, 1}, lang).c_str());
      if (tapped) zone = zone_after_cell_tap(zone, col, row);
    }
  }
}

// An empty zone means the whole pad. The chip clears it before the caption and grid are drawn, so
// both already show the cleared state in the same frame.
void draw_zone_section(GestureSpec& spec, UiLang lang, const Palette& p) {
  row_label(tr(lang, "часть панели", "pad part"), 12.0f, p.muted);
  if (chip(Role("zone:whole"), p, tr(lang, "вся панель", "whole pad"), !spec.zone, "zone:whole")) spec.zone.reset();
  ImGui::SameLine();
  row_label(spec.zone ? zone_label(*spec.zone, lang) : std::string(tr(lang, "вся панель", "whole pad")), 11.5f, p.faint);
  ImGui::NewLine();
  // The grid works on a copy that is written back at the end; the note about a quarter looks at
  // the copy and so follows a tap at once.
  std::optional<PadZone> zone = spec.zone;
  draw_zone_grid(zone, lang, p);
  if (zone && zone->span != 1)
    label(tr(lang, "старая четверть: работает на всю четверть", "an older quarter: it covers the whole quarter"), 11.0f,
          p.faint, true);
  spec.zone = zone;
}

// Two ways of editing meet here. Kind, fingers and direction are changed in `copies` and reach the
// spec through commit_gesture_copies, while surface and zone are written to the spec directly. The
// commit therefore has to come after the chips and before the label that sums up the gesture.
void draw_gesture_fields(GestureSpec& spec, UiLang lang, const Palette& p) {
  GestureCopies copies = gesture_copies(spec);
  // Kind box and finger count.
  ImGui::SetNextItemWidth(150);
  if (begin_text_combo("##gesture-kind", gesture_kind_name(copies.kind, lang))) {
    for (GestureKind k : {GestureKind::Swipe, GestureKind::Tap, GestureKind::LongPress, GestureKind::PinchIn,
                          GestureKind::PinchOut})
      if (option_selectable(gesture_kind_name(k, lang).c_str(), k == copies.kind)) copies.kind = k;
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  row_label(tr(lang, "пальцев", "fingers"), 12.0f, p.muted);
  for (std::uint8_t n = 1; n <= 4; ++n) {
    if (n > 1) ImGui::SameLine();
    const std::string text = std::to_string(n);
    if (chip(Role("fingers:" + text), p, text, copies.fingers == n, "fingers:" + text)) copies.fingers = n;
  }
  // Tests the copy, so the arrows appear in the frame in which swipe is chosen, before the commit.
  if (copies.kind == GestureKind::Swipe) {
    struct DirChip {
      GestureDir dir;
      const char* glyph;
      const char* ru;
      const char* en;
      const char* note;
    };
    // The arrow is the chip's face, the translated word goes along as its extra text, and `note`
    // serves as both role and note.
    static constexpr std::array<DirChip, 4> kDirs = {{{GestureDir::Left, "←", "влево", "left", "dir:left"},
                                                      {GestureDir::Right, "→", "вправо", "right", "dir:right"},
                                                      {GestureDir::Up, "↑", "вверх", "up", "dir:up"},
                                                      {GestureDir::Down, "↓", "вниз", "down", "dir:down"}}};
    for (std::size_t i = 0; i < kDirs.size(); ++i) {
      if (i > 0) ImGui::SameLine();
      if (chip(Role(kDirs[i].note), p, kDirs[i].glyph, copies.dir == kDirs[i].dir, kDirs[i].note,
               tr(lang, kDirs[i].ru, kDirs[i].en)))
        copies.dir = kDirs[i].dir;
    }
  }
  // Surface, written at once.
  row_label(tr(lang, "поверхность", "surface"), 12.0f, p.muted);
  // An empty `pad` stands for the touchscreen; the two pads are explicit values.
  if (chip(Role("surface:screen"), p, tr(lang, "экран", "screen"), !spec.pad, "surface:screen")) spec.pad.reset();
  ImGui::SameLine();
  if (chip(Role("surface:left"), p, tr(lang, "левая панель", "left pad"), spec.pad == PadSide::Left, "surface:left"))
    spec.pad = PadSide::Left;
  ImGui::SameLine();
  if (chip(Role("surface:right"), p, tr(lang, "правая панель", "right pad"), spec.pad == PadSide::Right,
           "surface:right"))
    spec.pad = PadSide::Right;

  // Decided after the surface chips, so a new surface counts at once, but before the commit, so a
  // kind or finger count picked in this frame is seen here on the next one.
  switch (zone_section(spec)) {
    case ZoneSection::Clear: spec.zone.reset(); break;
    case ZoneSection::Grid: draw_zone_section(spec, lang, p); break;
    case ZoneSection::Untouched: break;
  }
  commit_gesture_copies(spec, copies);
  label(gesture_label(spec, lang), 13.0f, p.accent, true);
}

// The boxes edit the editor's text, not the trigger. The line below is built from the codes the
// trigger holds, for example "46 + 48" for the codes 46 and 48, and is empty when there are none.
void draw_combo_fields(BindEditor& editor, UiLang lang, const Palette& p) {
  ImGui::SetNextItemWidth(-FLT_MIN);
  input_text_with_hint("##combo-codes",
                       tr(lang, "коды через запятую, например 46, 48", "comma separated codes, for example 46, 48"),
                       &editor.codes_text);
  ImGui::SetNextItemWidth(-FLT_MIN);
  input_text_with_hint("##combo-label", tr(lang, "подпись", "label"), &editor.label_text);
  std::string joined;
  if (const auto* combo = editor.trigger.get_if<Trigger::Combo>())
    for (const std::string& code : combo->codes) joined += (joined.empty() ? "" : " + ") + code;
  label(joined, 12.0f, p.faint);
}

// Shows either the capture button or the listening row. A tap on the button sets `capturing` and
// returns, so the listening row first appears on the next frame. Cancel just clears the caller's
// flag.
void draw_capture_row(DeckApp& app, bool& capturing, const Palette& p, Instant now) {
  const UiLang lang = app.lang;
  if (!capturing) {
    if (themed(Role("capture"), p, tr(lang, "записать с деки", "capture from deck"))) {
      capturing = true;
      start_bind_capture(app, now);
      show_toast(app, tr(lang, "нажмите любую кнопку на деке или сделайте жест", "press any button on the deck or make a gesture"),
                 ToastKind::Info, now);
    }
    return;
  }
  const std::string text = tr(lang, "слушаю деку… нажмите кнопку или сделайте жест",
                              "listening to the deck… press a button or make a gesture");
  ImGui::BeginGroup();
  row_label(text, 13.0f, p.warn, 44.0f);
  if (themed(Role("capture:cancel"), p, tr(lang, "отмена", "cancel"), "capture:cancel")) capturing = false;
  ImGui::EndGroup();
}

}  // namespace

void draw_trigger_form(DeckApp& app, BindEditor& editor, bool& capturing, const Palette& p, Instant now) {
  const UiLang lang = app.lang;
  styled_label(caption_text(tr(lang, "когда", "trigger"), p.faint));
  space(4);
  ImGui::SetNextItemWidth(-FLT_MIN);
  input_text_with_hint("##bind-name", tr(lang, "название бинда", "bind name"), &editor.name);
  space(4);
  draw_trigger_kind_row(editor, lang, p);
  space(4);
  // Looked up after the kind row, since a tapped chip can switch the alternative and a pointer
  // taken earlier could dangle.
  if (auto* button = editor.trigger.get_if<Trigger::Button>())
    draw_button_fields(*button, lang, p);
  else if (auto* gesture = editor.trigger.get_if<Trigger::Gesture>())
    draw_gesture_fields(gesture->spec, lang, p);
  else
    draw_combo_fields(editor, lang, p);
  space(6);
  draw_capture_row(app, capturing, p, now);
  space(2);
  label(tr(lang, "жесты читаются с тачпадов и тачскрина, кнопки — со всех кнопок деки.",
           "gestures come from the trackpads and touchscreen, buttons from the deck's buttons."),
        11.5f, p.faint, true);
}

}  // namespace vtl
