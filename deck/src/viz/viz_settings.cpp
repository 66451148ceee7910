/*
 * Draws two sets of visualizer controls: the general section and the placement on the clock face.
 * The controls write straight into app.config.viz and raise a shared changed flag, and each
 * section turns that flag into one mark_save_due call at its end. The main switch is the exception
 * and asks for its own save, because the general section returns early when it is off. The macro
 * has to stand before the ImGui headers: it enables the ImVec2 arithmetic that anchor_map uses.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "viz/viz_settings.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "app/config_save.hpp"
#include "app/deck_app.hpp"
#include "theme/style.hpp"
#include "theme/widgets_internal.hpp"
#include "util/text.hpp"
#include "viz/viz_painter.hpp"
#include "viz/viz_settings_model.hpp"
#include "viz/viz_widgets.hpp"

namespace vtl {

namespace {

// ImGui adds its item spacing after the dummy, so the visible gap is larger than h.
void space(float h) { ImGui::Dummy(ImVec2(1, h)); }

// Caption and the main switch; its flip asks for the save by itself.
void viz_section_header(bool& enabled, UiLang lang, const Palette& p, DeckApp& app, Instant now) {
  // Measured before the caption is laid out, while the cursor is still at the start of the row.
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  styled_label(caption_text(tr(lang, "визуализатор", "visualizer"), p.faint));
  right_aligned("viz-enabled", right, [&] {
    const Response r = toggle_switch(Role("enabled"), enabled, p);
    note_control("viz-enabled", r.rect);
    if (r.changed) mark_save_due(app, now);
  });
}

void viz_strip_preview(const DeckApp& app, UiLang lang, const Palette& p) {
  viz_preview_box(app, p.line, p.accent);
  ImGui::SameLine(0, 14);
  // The group keeps the spacer and the note in one column beside the preview; without it the note
  // would start again at the left margin, under the frame.
  ImGui::BeginGroup();
  space(16);
  wrapped_note(tr(lang, "так полоска выглядит в шапке и на часах — в настоящем размере.",
                  "this is the strip in the top bar and on the clock, at its real size."),
               p.muted, 440);
  ImGui::EndGroup();
}

void viz_place_toggles(bool& nav, bool& shade, bool& clock, bool& media, bool& pc, bool& mirror, bool& peak,
                       UiLang lang, const Palette& p, bool& changed) {
  // Item holds references, so a flipped switch changes the config field itself and not a copy in
  // the table.
  FlowRow row;
  struct Item {
    bool& v;
    const char* ru;
    const char* en;
  };
  const Item places[] = {{nav, "в шапке", "in the top bar"},
                         {shade, "в шторе", "in the shade"},
                         {clock, "в часах", "on the clock"},
                         {media, "по медиа с пк", "from pc media"},
                         {pc, "звук с пк", "pc sound"}};
  // The |= matters: with a short-circuiting || the switches after a changed one would not be drawn
  // in that frame.
  for (const Item& it : places) changed |= switch_item(row, p, it.v, tr(lang, it.ru, it.en), 10);
  viz_row_space(row, 4);
  changed |= switch_item(row, p, mirror, tr(lang, "зеркально", "mirrored"), 10);
  changed |= switch_item(row, p, peak, tr(lang, "пик", "peak"), 0);
}

// The caller passes style and color as fields of the same VizCfg as look, so whatever
// apply_cava_look changes there is seen through all three references.
void viz_shape_row(std::string& style, std::string& color, VizCfg& look, UiLang lang, const Palette& p,
                   bool& changed) {
  FlowRow row;
  viz_row_label(row, tr(lang, "вид", "shape"), 12.5f, p.faint);
  struct Shape {
    const char* id;
    const char* ru;
    const char* en;
  };
  for (const Shape& s : {Shape{"bars", "полоски", "bars"}, Shape{"dots", "точки", "dots"},
                         Shape{"wave", "волна", "wave"}}) {
    // A style outside this list, such as the "circular" that plan_visualizer knows, leaves all
    // three chips unselected.
    const bool selected = style == s.id;
    // The chip call stands before the !selected test so that the chosen chip is drawn too; tapping
    // it again asks for no save.
    if (viz_chip(Role(std::string("shape:") + s.id), row, p, tr(lang, s.ru, s.en), selected, 12.5f) && !selected) {
      style = s.id;
      changed = true;
    }
  }
  viz_row_space(row, 10);
  row.next(40 + label_width(tr(lang, "цвет", "colour"), 12.5f));
  ImGui::BeginGroup();
  // An edit is found by comparing the text before and after the button, so this has to be a copy
  // and not a reference.
  const std::string before = color;
  hex_colour_button(Role("colour"), color, p.accent);
  note_control("viz-colour", ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
  if (color != before) changed = true;
  inline_label(tr(lang, "цвет", "colour"), 12.5f, p.muted);
  ImGui::EndGroup();
  // White space alone counts as no colour, so there is nothing to reset.
  if (!trim(color).empty()) {
    const char* reset = tr(lang, "сбросить цвет", "reset colour");
    row.next(label_width(reset, 14) + 24);
    if (plain_button(reset, p)) {
      color.clear();
      changed = true;
    }
  }
  viz_row_space(row, 10);
  const char* cava = tr(lang, "как cava", "cava look");
  row.next(label_width(cava, 14) + 24);
  if (plain_button(cava, p)) {
    apply_cava_look(look);
    changed = true;
  }
}

// One whole-number slider row over a field of any unsigned width; `role`
// names the field.
template <typename T>
void int_row(const Palette& p, const char* role, const char* label, T& field, std::uint32_t lo, std::uint32_t hi,
             bool& changed) {
  // The slider works on a 32-bit copy because the fields have different, narrower widths.
  std::uint32_t v = field;
  const SliderOutcome o =
      int_slider_row(Role(role), p, label, v, static_cast<std::int32_t>(lo), static_cast<std::int32_t>(hi));
  // This name is built from the translated label and so changes with the language, while the role
  // stays the same.
  note_control(std::string(label) + " slider", o.track);
  const bool moved = o.changed;
  if (moved) {
    // Clamping before the cast keeps the value from wrapping in a narrow field, provided hi fits
    // in T. The field is written only after a change, so a stored value outside the range stays as
    // it is until the slider is moved.
    field = static_cast<T>(std::clamp(v, lo, hi));
    changed = true;
  }
}

}  // namespace

// Order matters within a frame: the header may flip viz.enabled, and the test right after it
// already sees the new value. The preview is painted before the controls below it, so their edits
// show in it from the next frame.
void viz_settings_section(DeckApp& app, const Palette& p, Instant now) {
  VizCfg& viz = app.config.viz;
  const UiLang lang = app.lang;
  bool changed = false;
  ImGui::PushID("viz-settings");
  kit::reserve(ImVec2(ImGui::GetContentRegionAvail().x, 0));
  viz_section_header(viz.enabled, lang, p, app, now);
  if (!viz.enabled) {
    small_label(tr(lang, "выключен. включите, чтобы полоски показывали звук.",
                   "off. turn it on to see the sound as bars."),
                p.muted);
    // This early exit needs its own PopID to balance the ID stack. No save is lost here, since
    // changed is still false and the header has asked for its own.
    ImGui::PopID();
    return;
  }
  viz_strip_preview(app, lang, p);
  space(6);
  viz_place_toggles(viz.nav, viz.shade, viz.clock, viz.media, viz.pc, viz.mirror, viz.peak, lang, p, changed);
  space(4);
  viz_shape_row(viz.style, viz.color, viz, lang, p, changed);
  space(2);
  // These limits repeat the clamps in viz_model.cpp, for example 4 to 24 bars and 50 to 200 %
  // gain. Change both together, or part of a slider's travel would have no effect.
  int_row(p, "bars", tr(lang, "полосок", "bars"), viz.bars, 4, 24, changed);
  int_row(p, "width", tr(lang, "ширина", "width"), viz.width, 40, 1000, changed);
  int_row(p, "height", tr(lang, "высота", "height"), viz.height, 6, 240, changed);
  int_row(p, "gap", tr(lang, "промежуток", "gap"), viz.gap, 0, 8, changed);
  int_row(p, "opacity", tr(lang, "непрозрачность", "opacity"), viz.opacity, 20, 100, changed);
  int_row(p, "sensitivity", tr(lang, "чувствительность", "sensitivity"), viz.gain, 50, 200, changed);
  styled_label(
      sized_text(tr(lang,
                    "звук с пк рисуется по настоящим сэмплам его микшера, а если звук идёт на деку — по сэмплам "
                    "плеера. трек без звука двигает полоски по громкости и названию. в шапке полоса сжимается сама, "
                    "если экран маленький.",
                    "pc sound is measured from the computer's own mixer; sound on the deck uses the player's samples. "
                    "a track without sound moves the bars by volume and title. in the top bar the strip shrinks when "
                    "the window is small."),
                 13.0f, p.faint),
      true);
  ImGui::PopID();
  // One request covers all edits of the frame, however many controls changed.
  if (changed) mark_save_due(app, now);
}

namespace {

// Lays nine 30 px cells over one reserved 96 px square, at the places anchor_cell gives; cell i
// stands for kAnchorIds[i], so both must keep the same order.
void anchor_map(std::string& anchor, const Palette& p, bool& changed) {
  const ImRect map = kit::reserve(ImVec2(96, 96));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  for (int i = 0; i < 9; ++i) {
    const AnchorCell c = anchor_cell(i);
    const ImRect cell(map.Min + ImVec2(c.x, c.y), map.Min + ImVec2(c.x + 30, c.y + 30));
    const Response r = kit::interact(cell, Role(std::string("anchor:") + kAnchorIds[i]).id(), kit::Sense::Click);
    note_control(std::string("anchor-") + kAnchorIds[i], cell);
    // The comparison is exact, so an anchor with white space around it lights no cell, although
    // anchor_fraction would accept it. It is also made before the tap is handled, so a newly
    // chosen cell is highlighted from the next frame.
    const bool selected = anchor == kAnchorIds[i];
    kit::fill_rect(dl, cell, selected ? p.accent_soft : p.well, 0);
    kit::outline_inside(dl, cell, selected ? p.accent : r.hovered ? p.line_strong : p.line, 1.0f, 0);
    const ImVec2 m = map.Min + ImVec2(c.marker_x, c.marker_y);
    kit::fill_rect(dl, ImRect(m, m + ImVec2(13.8f, 4.8f)), selected ? p.accent : p.faint, 0);
    if (r.tapped && !selected) {
      anchor = kAnchorIds[i];
      changed = true;
    }
  }
}

void strip_side_choice(std::string& nav_side, UiLang lang, const Palette& p, bool& changed) {
  FlowRow row;
  viz_row_label(row, tr(lang, "в шапке", "in the top bar"), 12.5f, p.faint);
  viz_row_space(row, 4);
  for (const char* id : {"left", "right"}) {
    const bool selected = nav_side == id;
    // Wrapping one side in a string_view compares the text; two plain char pointers would compare
    // addresses.
    const char* label = id == std::string_view("left") ? tr(lang, "слева", "left") : tr(lang, "справа", "right");
    if (viz_chip(Role(std::string("side:") + id), row, p, label, selected, 12.5f) && !selected) {
      nav_side = id;
      changed = true;
    }
  }
}

// Edits a float copy in whole steps from -400 to 400, a range that fits the 16-bit field. The
// value is converted back only after a change, so drawing the row leaves the stored offset alone.
void offset_row(const Palette& p, const char* role, const char* label, std::int16_t& field, bool& changed) {
  float v = field;
  if (float_slider_row(Role(role), p, label, v, -400, 400, 1, signed_offset_text).changed) {
    field = offset_from_slider(v);
    changed = true;
  }
}

void strip_placement_controls(std::string& anchor, std::int16_t& offset_x, std::int16_t& offset_y, std::uint8_t& fps,
                              std::string& nav_side, UiLang lang, const Palette& p, bool& changed) {
  // Two groups side by side: the anchor map on the left, and the side choice with the sliders on
  // the right.
  ImGui::BeginGroup();
  styled_label(sized_text(tr(lang, "на циферблате", "on the clock face"), 12.5f, p.faint));
  space(4);
  anchor_map(anchor, p, changed);
  ImGui::EndGroup();
  ImGui::SameLine(0, 18);
  ImGui::BeginGroup();
  strip_side_choice(nav_side, lang, p, changed);
  space(2);
  offset_row(p, "offset x", tr(lang, "сдвиг по x", "offset x"), offset_x, changed);
  offset_row(p, "offset y", tr(lang, "сдвиг по y", "offset y"), offset_y, changed);
  // The rate is held in 8 bits, so it is edited through a wider copy and clamped before narrowing.
  // It affects more than drawing: apply_viz_msg spaces the spectrum requests by it.
  std::uint32_t f = fps;
  if (int_slider_row(Role("fps"), p, tr(lang, "кадров в секунду", "frames per second"), f, 10, 60).changed) {
    fps = static_cast<std::uint8_t>(std::clamp(f, 10u, 60u));
    changed = true;
  }
  ImGui::EndGroup();
}

}  // namespace

// Works like viz_settings_section but does not look at viz.enabled, so the placement can be set
// while the visualizer is off.
void clock_strip_placement(DeckApp& app, const Palette& p, Instant now) {
  VizCfg& viz = app.config.viz;
  const UiLang lang = app.lang;
  bool changed = false;
  ImGui::PushID("viz-placement");
  kit::reserve(ImVec2(ImGui::GetContentRegionAvail().x, 0));
  styled_label(caption_text(tr(lang, "положение", "placement"), p.faint));
  small_label(tr(lang, "якорь двигает полоску по циферблату, сдвиги подгоняют её точно. в шапке у полоски своя сторона.",
                 "the anchor moves the strip around the clock face, the offsets fine-tune it. in the top bar the strip "
                 "picks its own side."),
              p.faint);
  space(6);
  strip_placement_controls(viz.anchor, viz.offset_x, viz.offset_y, viz.fps, viz.nav_side, lang, p, changed);
  space(2);
  // Comes after the controls, so a reset wins over an edit made in the same frame; the controls
  // show the reset values from the next one.
  if (plain_button(tr(lang, "сбросить положение", "reset placement"), p)) {
    reset_strip_placement(viz);
    changed = true;
  }
  ImGui::PopID();
  if (changed) mark_save_due(app, now);
}

}  // namespace vtl
