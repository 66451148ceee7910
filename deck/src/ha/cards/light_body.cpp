#define IMGUI_DEFINE_MATH_OPERATORS
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "ha/cards/bodies.hpp"
#include "ha/cards/card_parts.hpp"
#include "ha/cards/light_model.hpp"
#include "ha/entity.hpp"
#include "pages/page_kit.hpp"
#include "pages/text_widgets.hpp"
#include "theme/context_memory.hpp"
#include "theme/toolkit_items.hpp"

// A light's rows: power and brightness, the colour temperature, the
// swatches with the saved palette, and a colour of one's own.
namespace vtl::ha_card {

namespace {

constexpr const char* kTemp = "\xef\x81\xb6";      // U+F076
constexpr const char* kSwatches = "\xee\x90\x8a";  // U+E40A
constexpr const char* kMark = "\xee\x99\xa8";      // U+E668
constexpr const char* kAdd = "\xee\x85\x85";       // U+E145

void light_power_row(const HaCardContext& c) {
  if (icon(c, "power", kPower, c.active, "вкл/выкл", "on/off")) queue(c, HaControl::Power);
  note_last(c, "power");
  if (!ha_light_has_brightness(c.entity)) {
    row_label(ha_state_text(c.entity, c.lang), 13, c.p.muted);
    return;
  }
  same_line();
  const auto pct = ha_brightness_pct(c.entity);
  float v = pct.value_or(0);
  const SliderOutcome s =
      float_slider(Role("brightness"), c.p, v, slider_width(std::max(c.width - 104, 90.0f), "100%"), 34, 1, 100, 1);
  note_slider(c, "brightness", s);
  if (s.committed) queue(c, HaControl::Brightness, {.value = v});
  // The slider's own value while held and in the frame it lets go: the
  // light reports the new one only later.
  const std::string text = s.dragging || s.committed ? std::to_string(ha_brightness_percent(v)) + "%"
                           : pct                     ? std::to_string(*pct) + "%"
                                                     : std::string("\xe2\x80\x94");
  row_label(text, 12, c.p.faint);
}

void colour_temp_row(const HaCardContext& c, const HaTempRange& r) {
  styled_label(glyph_text(kTemp, c.p.faint, 17));
  float v = static_cast<float>(r.value);
  same_line();
  const SliderOutcome s =
      float_slider(Role("colour temperature"), c.p, v,
                   slider_width(std::max(c.width - 100, 90.0f), std::to_string(r.max) + "K", 11), 30, float(r.min),
                   float(r.max), float(r.step));
  note_slider(c, "colour temperature", s);
  const std::uint32_t k = ha_temp_from_slider(r, v);
  if (s.committed) queue(c, HaControl::ColourTemp, {.value = double(k)});
  row_label(std::to_string(k) + "K", 11, c.p.faint);
}

// A 34 × 34 colour button; selected ones get a strong outline and the mark.
Response swatch(const HaCardContext& c, const HaRgb& rgb, bool selected, const std::string& hover, FlowRow& row) {
  row.next(34);
  const Response r = kit::allocate(ImVec2(34, 34), kit::Sense::Click, Role("swatch").id());
  ImDrawList* dl = ImGui::GetWindowDrawList();
  kit::fill_rect(dl, r.rect, Colour{rgb[0], rgb[1], rgb[2], 255}, 0);
  kit::outline_inside(dl, r.rect, selected ? c.p.strong : c.p.line, selected ? 2.5f : 1.0f, 0);
  if (selected) {
    const float luma = 0.2126f * rgb[0] + 0.7152f * rgb[1] + 0.0722f * rgb[2];
    draw_styled_text_at(dl, glyph_text(kMark, luma > 145 ? Colour{0x18, 0x18, 0x1A, 255} : kWhite, 20),
                        r.rect.GetCenter(), ImVec2(0.5f, 0.5f));
  }
  if (r.hovered && !hover.empty()) ImGui::SetTooltip("%s", hover.c_str());
  return r;
}

void colour_swatches(const HaCardContext& c) {
  FlowRow row(8);
  row.next(20);
  styled_label(glyph_text(kSwatches, c.p.faint, 17));
  for (const LightPreset& preset : kLightPresets) {
    const ItemScope scope(std::string("preset ") + preset.en);
    if (swatch(c, preset.colour, ha_preset_selected(preset, c.entity), tr(c.lang, preset.ru, preset.en), row).tapped)
      queue(c, HaControl::Preset, {.preset = &preset});
  }
  if (const auto current = ha_current_swatch(c.entity, c.light_colors)) {
    const ItemScope scope("current colour");
    const std::string hover = ha_hex_text(*current) + " · " + tr(c.lang, "текущий цвет", "current colour");
    if (swatch(c, *current, true, hover, row).tapped) queue(c, HaControl::Rgb, {.rgb = *current});
  }
  const auto rgb = ha_rgb_color(c.entity);
  // The one long press (a secondary click: the handheld makes one of a long
  // touch) removes a colour; the long press holds the press, so its release
  // is no tap on the colour that moves up into its place.
  std::optional<std::size_t> remove;
  ItemKeys keys;
  for (std::size_t i = 0; i < c.light_colors.size(); ++i) {
    const HaRgb colour = c.light_colors[i];
    // A saved colour is its own key, so a swatch keeps its press when one
    // before it goes.
    const ItemScope scope(keys.next("saved " + ha_hex_text(colour)));
    const std::string hover =
        ha_hex_text(colour) + " · " + tr(c.lang, "удерживайте, чтобы убрать", "hold to remove");
    const Response r = swatch(c, colour, rgb && ha_rgb_near(*rgb, colour), hover, row);
    note_control(c.entity.entity_id + " palette " + std::to_string(i), r.rect);
    if (r.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right))
      remove = i;
    else if (r.tapped)
      queue(c, HaControl::Rgb, {.rgb = colour});
  }
  if (remove) {
    c.light_colors.erase(c.light_colors.begin() + static_cast<std::ptrdiff_t>(*remove));
    c.out.settings_changed = true;
  }
}

void custom_colour_row(const HaCardContext& c) {
  // Kept with the context, not the window: the card is drawn in another row,
  // page slot or grid page after a view change, a search or a page turn.
  ImGuiStorage* store = &context_memory<ImGuiStorage>(ImGui::GetCurrentContext(), "ha-light-colour");
  const ImGuiID key = ImHashStr(("ha-light-colour" + c.entity.entity_id).c_str());
  HaRgb colour = ha_custom_colour_start(c.entity);
  if (const int* packed = store->GetIntRef(key, -1); *packed >= 0)
    colour = {std::uint8_t(*packed >> 16), std::uint8_t(*packed >> 8), std::uint8_t(*packed)};
  label_at(tr(c.lang, "свой цвет", "custom colour"), 12, c.p.muted);
  same_line();
  float f[3] = {colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f};
  ImGui::SetNextItemWidth(34);
  colour_edit3("##custom", f, ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoLabel);
  note_last(c, "custom colour");
  for (int i = 0; i < 3; ++i) colour[i] = static_cast<std::uint8_t>(std::lround(std::clamp(f[i], 0.0f, 1.0f) * 255));
  store->SetInt(key, (colour[0] << 16) | (colour[1] << 8) | colour[2]);
  row_label(ha_hex_text(colour), 10.5f, c.p.faint);
  same_line();
  if (themed_button(Role("apply colour"), tr(c.lang, "применить", "apply"), c.p).tapped)
    queue(c, HaControl::Rgb, {.rgb = colour});
  same_line();
  const HaPaletteAdd state = ha_palette_add_state(c.light_colors, colour);
  kit::ButtonLook add;
  add.text = glyph_text(kAdd, state == HaPaletteAdd::Allowed ? c.p.ink : c.p.faint, 18);
  add.fill = c.p.well;
  add.outline = c.p.line;
  add.min = {34, 34};
  add.enabled = state == HaPaletteAdd::Allowed;
  add.tooltip = state == HaPaletteAdd::Present ? tr(c.lang, "этот цвет уже в палитре", "this colour is already saved")
                : state == HaPaletteAdd::Full
                    ? tr(c.lang, "в палитре уже 12 цветов", "the palette already holds 12 colours")
                    : tr(c.lang, "добавить цвет в палитру", "add this colour to the palette");
  if (kit::framed_button(Role("save colour"), add).tapped && add_to_light_palette(c.light_colors, colour))
    c.out.settings_changed = true;
}

}  // namespace

void light_body(const HaCardContext& c) {
  light_power_row(c);
  if (const auto range = ha_light_temp_range(c.entity)) colour_temp_row(c, *range);
  if (ha_light_has_colour(c.entity)) {
    colour_swatches(c);
    custom_colour_row(c);
  }
}


}  // namespace vtl::ha_card
