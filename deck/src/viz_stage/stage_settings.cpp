/*
 * Draws the card that edits the visualizer's settings and puts the result into the live config.
 * viz_stage_settings_page copies the config and hands single fields of the copy to the row
 * functions by reference, together with one shared changed flag. The rows write straight into the
 * copy and raise the flag. At the end the copy replaces the live config, the preview is drawn from
 * it, and a raised flag schedules the save.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "viz_stage/stage_settings.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <string>

#include "app/config_save.hpp"
#include "app/deck_app.hpp"
#include "app/top_bar.hpp"
#include "pages/look.hpp"
#include "theme/widgets_internal.hpp"
#include "viz/viz_painter.hpp"
#include "viz/viz_settings_model.hpp"
#include "viz/viz_widgets.hpp"

namespace vtl {

namespace {

void space(float h) { ImGui::Dummy(ImVec2(1, h)); }

// Same order as kAnchorIds, because anchor_chips pairs the two arrays by index.
constexpr const char* kAnchorRu[9] = {"вл", "вц", "вп", "цл", "цц", "цп", "нл", "нц", "нп"};

std::string whole_text(float v, bool percent) {
  char buf[32];
  std::snprintf(buf, sizeof buf, percent ? "%.0f%%" : "%.0f", static_cast<double>(v));
  return buf;
}

// One slider row over a whole-number field of type T, limited to T's range;
// `role` names the field.
template <typename T>
void stage_slider(const Palette& p, const char* role, const char* label, T& field, float lo, float hi, float step,
                  bool percent, bool& changed) {
  // The slider works on a float copy, and the field is written back only after a reported change.
  // A stored value outside lo..hi therefore survives until the user moves the slider.
  float v = static_cast<float>(field);
  const SliderOutcome o =
      float_slider_row(Role(role), p, label, v, lo, hi, step, [percent](float x) { return whole_text(x, percent); });
  if (!o.changed) return;
  // Chosen at compile time: signed fields are the 16-bit offsets, which may be negative. Unsigned
  // ones are limited to their own maximum, so a std::uint8_t field stops at 255 before the
  // narrowing cast.
  if constexpr (std::is_signed_v<T>)
    field = offset_from_slider(v);
  else
    field = static_cast<T>(whole_from_slider(v, std::numeric_limits<T>::max()));
  changed = true;
}

// Chips storing their id, also when already selected.
void id_chips(FlowRow& row, const Palette& p, std::string& field, std::span<const char* const> ids,
              std::span<const char* const> labels, float size, bool& changed, const char* note_prefix) {
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // The prefix keeps chips with equal ids apart: "tl" becomes "anchor-tl" in the clock row and
    // "place-tl" in the stage row. The same name serves as the chip's role and its noted name.
    const std::string name = std::string(note_prefix) + ids[i];
    if (viz_chip(Role(name), row, p, labels[i], field == ids[i], size, 30.0f, name)) {
      field = ids[i];
      // Raised even when the tapped id was already stored, so such a tap also schedules a save.
      changed = true;
    }
  }
}

void anchor_chips(FlowRow& row, UiLang lang, const Palette& p, std::string& field, bool& changed,
                  const char* note_prefix) {
  const char* labels[9];
  // The English labels are the ids themselves; what gets stored is the id, whichever language is
  // shown.
  for (int i = 0; i < 9; ++i) labels[i] = tr(lang, kAnchorRu[i], kAnchorIds[i]);
  id_chips(row, p, field, kAnchorIds, labels, 12.0f, changed, note_prefix);
}

void stage_card_header(DeckApp& app, UiLang lang, const Palette& p) {
  // Measured before the caption is drawn, while the cursor still stands at the card's left edge.
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  styled_label(caption_text(tr(lang, "визуализатор", "visualizer"), p.faint));
  right_aligned("stage-full-screen", right, [&] {
    const Response r = square_icon_button(Role("full screen"), glyph_utf8(0xE5D0), p, false, 30);
    note_control("stage-full-screen", r.rect);
    if (r.hovered) ImGui::SetTooltip("%s", tr(lang, "на весь экран", "full screen"));
    // Goes directly to the app's navigation state, not through the config copy, so it takes effect
    // without a save.
    if (r.tapped) app.nav.fullscreen_visualizer = true;
  });
}

void stage_enable_toggles(UiLang lang, const Palette& p, bool& enabled, bool& nav, bool& shade, bool& clock,
                          bool& changed) {
  FlowRow row;
  // The |= operator evaluates its right side even when changed is already true. Writing this with
  // || would skip drawing the later switches in the frame where an earlier one was flipped.
  changed |= switch_item(row, p, enabled, tr(lang, "включен", "enabled"), 14, 13);
  changed |= switch_item(row, p, nav, tr(lang, "навбар", "nav bar"), 14, 13);
  changed |= switch_item(row, p, shade, tr(lang, "центр управления", "control centre"), 14, 13);
  changed |= switch_item(row, p, clock, tr(lang, "циферблат", "clock face"), 0, 13);
}

void stage_size_sliders(UiLang lang, const Palette& p, std::uint8_t& bars, std::uint8_t& height, std::uint16_t& width,
                        std::uint8_t& gap, bool& changed) {
  stage_slider(p, "bars", tr(lang, "полосы", "bars"), bars, 4, 24, 1, false, changed);
  stage_slider(p, "height", tr(lang, "высота", "height"), height, 6, 240, 1, false, changed);
  stage_slider(p, "width", tr(lang, "ширина", "width"), width, 40, 1000, 1, false, changed);
  stage_slider(p, "gap", tr(lang, "шаг", "gap"), gap, 0, 8, 0.1f, false, changed);
}

void stage_level_sliders(UiLang lang, const Palette& p, std::uint8_t& opacity, std::uint8_t& gain, std::uint8_t& fps,
                         bool& changed) {
  // Whole percentages are stored, so 100 in the field is shown as "100%"; the percent argument
  // affects the text and not the value.
  stage_slider(p, "opacity", tr(lang, "прозрачность", "opacity"), opacity, 20, 100, 1, true, changed);
  stage_slider(p, "gain", tr(lang, "чувствительность", "gain"), gain, 50, 200, 1, true, changed);
  // The same 10 to 60 limits that spectrum_interval applies when it turns the rate into a polling
  // interval.
  stage_slider(p, "fps", "fps", fps, 10, 60, 1, false, changed);
}

void stage_style_row(UiLang lang, const Palette& p, std::string& style, bool& mirror, bool& peak, bool& changed) {
  FlowRow row;
  // These ids are what the config stores, and stage_canvas compares against "circular" to choose a
  // square canvas. Renaming one here would break that match and orphan saved settings.
  static constexpr const char* ids[] = {"bars", "dots", "wave", "circular"};
  const char* labels[] = {tr(lang, "полосы", "bars"), tr(lang, "точки", "dots"), tr(lang, "волна", "wave"),
                          tr(lang, "кругом", "circular")};
  id_chips(row, p, style, ids, labels, 13.0f, changed, "style-");
  viz_row_space(row, 8);
  changed |= switch_item(row, p, mirror, tr(lang, "зеркало", "mirror"), 8, 13);
  changed |= switch_item(row, p, peak, tr(lang, "пик", "peak"), 0, 13);
}

void stage_colour_side_row(UiLang lang, const Palette& p, std::string& color, std::string& nav_side, bool& changed) {
  FlowRow row;
  viz_row_label(row, tr(lang, "акцент", "accent"), 12, p.faint);
  row.next(40);
  // A picked colour counts as a change, so closing the app cannot lose it.
  const std::string before = color;
  // Writes into the string directly; the comparison with the copy taken above is what detects an
  // edit.
  hex_colour_button(Role("colour"), color, p.accent);
  // Reads the rectangle of the last ImGui item, so it has to follow the colour button before
  // anything else is drawn.
  note_control("stage-colour", ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
  changed |= color != before;
  viz_row_space(row, 10);
  viz_row_label(row, tr(lang, "навбар — сторона", "nav bar side"), 12, p.faint);
  static constexpr const char* ids[] = {"left", "right"};
  const char* labels[] = {tr(lang, "лево", "left"), tr(lang, "право", "right")};
  id_chips(row, p, nav_side, ids, labels, 12.0f, changed, "side-");
}

void stage_clock_anchor_row(UiLang lang, const Palette& p, std::string& anchor, std::int16_t& ox, std::int16_t& oy,
                            bool& changed) {
  // stage_canvas_sliders uses the role names "offset X" and "offset Y" too, so each group draws
  // inside its own id scope.
  ImGui::PushID("clock-anchor");
  FlowRow row;
  viz_row_label(row, tr(lang, "якорь на циферблате", "clock anchor"), 12, p.faint);
  anchor_chips(row, lang, p, anchor, changed, "anchor-");
  space(8);
  // Shown without a percent sign, unlike the canvas offsets. Negative values pass through
  // offset_from_slider, so -12.5 is stored as -13.
  stage_slider(p, "offset X", tr(lang, "сдвиг X", "offset X"), ox, -50, 50, 1, false, changed);
  stage_slider(p, "offset Y", tr(lang, "сдвиг Y", "offset Y"), oy, -50, 50, 1, false, changed);
  ImGui::PopID();
}

void stage_canvas_sliders(UiLang lang, const Palette& p, std::uint8_t& scale, std::int16_t& ox, std::int16_t& oy,
                          bool& changed) {
  ImGui::PushID("canvas");
  // The slider ranges of this group match the limits stage_canvas applies to the same fields, so a
  // value picked here is not cut again there.
  stage_slider(p, "canvas size", tr(lang, "размер полотна", "canvas size"), scale, 10, 100, 1, true, changed);
  stage_slider(p, "offset X", tr(lang, "сдвиг X", "offset X"), ox, -50, 50, 1, true, changed);
  stage_slider(p, "offset Y", tr(lang, "сдвиг Y", "offset Y"), oy, -50, 50, 1, true, changed);
  ImGui::PopID();
}

void stage_place_choice(UiLang lang, const Palette& p, std::string& place, bool& changed) {
  ImGui::PushID("stage-place");
  FlowRow row;
  viz_row_label(row, tr(lang, "место", "place"), 12, p.faint);
  anchor_chips(row, lang, p, place, changed, "place-");
  ImGui::PopID();
}

void stage_background_row(UiLang lang, const Palette& p, std::string& bg, bool& grid, bool& changed) {
  FlowRow row;
  viz_row_label(row, tr(lang, "фон", "background"), 12, p.faint);
  // stage_background tests for "black" and "accent"; "theme" has no branch of its own and takes
  // the fallback, the theme's background.
  static constexpr const char* ids[] = {"theme", "black", "accent"};
  const char* labels[] = {tr(lang, "тема", "theme"), tr(lang, "чёрный", "black"), tr(lang, "акцент", "accent")};
  id_chips(row, p, bg, ids, labels, 12.0f, changed, "bg-");
  viz_row_space(row, 10);
  changed |= switch_item(row, p, grid, tr(lang, "сетка", "grid"), 0, 12.5f);
}

}  // namespace

void viz_stage_settings_page(DeckApp& app, const Palette& p, std::chrono::steady_clock::time_point now) {
  const UiLang lang = app.lang;
  section_card(p, [&] {
    // The rows edit this copy. Anything else that wrote to app.config.viz before the assignment
    // below would be overwritten by it.
    VizCfg v = app.config.viz;
    bool changed = false;
    // The scope encloses the card's widgets; visualizer_page uses the role "full screen" as well,
    // outside it.
    ImGui::PushID("stage-card");
    kit::reserve(ImVec2(ImGui::GetContentRegionAvail().x, 0));
    stage_card_header(app, lang, p);
    stage_enable_toggles(lang, p, v.enabled, v.nav, v.shade, v.clock, changed);
    space(4);
    stage_size_sliders(lang, p, v.bars, v.height, v.width, v.gap, changed);
    space(4);
    stage_level_sliders(lang, p, v.opacity, v.gain, v.fps, changed);
    space(4);
    stage_style_row(lang, p, v.style, v.mirror, v.peak, changed);
    space(4);
    stage_colour_side_row(lang, p, v.color, v.nav_side, changed);
    space(4);
    stage_clock_anchor_row(lang, p, v.anchor, v.offset_x, v.offset_y, changed);
    space(8);
    styled_label(caption_text(tr(lang, "полотно", "canvas"), p.faint));
    stage_canvas_sliders(lang, p, v.stage_scale, v.stage_offset_x, v.stage_offset_y, changed);
    stage_place_choice(lang, p, v.stage_place, changed);
    stage_background_row(lang, p, v.stage_bg, v.stage_grid, changed);
    space(8);
    if (plain_button(tr(lang, "сбросить", "reset"), p)) {
      // Replaces the whole copy, including the places, sources and stage fields that
      // apply_cava_look leaves alone. The rows above are already drawn, so they show the defaults
      // from the next frame on.
      v = default_viz_cfg();
      changed = true;
    }
    // Edits reach the live config without this button; it just schedules a save even when nothing
    // was changed.
    if (primary_button(tr(lang, "применить", "apply"), p)) changed = true;
    // Has to come before the preview, which gets app and not the copy, so that the preview follows
    // this frame's edits.
    app.config.viz = std::move(v);
    viz_preview_box(app, p.line, p.accent);
    ImGui::PopID();
    // Comes after the assignment, so the live config already holds the edits when the save is
    // scheduled.
    if (changed) mark_save_due(app, now);
  });
}

}  // namespace vtl
