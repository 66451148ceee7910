/*
 * Draws the option rows of the clock card in immediate mode: a row is drawn and, in the same
 * frame, a tap in it is written straight into the reference the caller handed over. Nothing is
 * kept between calls, so what is highlighted follows from the stored values alone. Options are
 * stored as short codes such as "grid" or "drift", while their labels are picked by language as
 * they are drawn. Framed choices go through option_chip, plain text choices through text_option
 * and option_label. Rows built on FlowRow announce an item's width before drawing it; the others
 * continue with SameLine.
 */
#include "clock/clock_options.hpp"

#include <imgui.h>
#include <misc/cpp/imgui_stdlib.h>

#include <algorithm>
#include <array>

#include "app/top_bar.hpp"
#include "pages/page_kit.hpp"
#include "theme/style.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets_internal.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

// The height of a selectable option label at the row's text sizes.
float option_row_height() { return ImGui::GetTextLineHeight(); }

// The two wordings handed to tr. The stored code stands beside them in the tables, so a setting
// does not depend on the language.
struct Pair {
  const char* ru;
  const char* en;
};

// A label centred on a row `row_height` high; the row goes on after it.
void label(std::string_view text, float size, Colour colour, float row_height) {
  const StyledText t = sized_text(std::string(text), size, colour);
  const float y = ImGui::GetCursorPosY();
  // Clamped at zero, so a text taller than the row starts at the row's top and not above it. A 12
  // px text in a 20 px row moves down by 4 px.
  ImGui::SetCursorPosY(y + std::max(0.0f, (row_height - styled_text_size(t).y) * 0.5f));
  styled_label(t);
  ImGui::SameLine();
  // SameLine returns to the shifted height of the label, so the row's own top is put back;
  // otherwise the next item would inherit the centring offset.
  ImGui::SetCursorPosY(y);
}

}  // namespace

// Walks the installed addons, not the enabled ids, so an enabled id without an installed addon
// gives nothing and an id enabled twice still gives one choice. The clock is loaded only after the
// id has matched.
std::vector<AddonClockChoice> addon_clock_choices(const std::vector<InstalledAddon>& installed,
                                                  const std::vector<std::string>& enabled) {
  std::vector<AddonClockChoice> out;
  for (const InstalledAddon& addon : installed) {
    bool on = false;
    for (const std::string& id : enabled) on = on || id == addon.manifest.id;
    if (!on) continue;
    auto clock = load_addon_clock(addon);
    // A clock that does not load drops this addon alone; the rest of the list is still offered.
    if (!clock) continue;
    out.push_back({addon.manifest.id, addon.manifest.name.empty() ? addon.manifest.id : addon.manifest.name,
                   std::move(*clock)});
  }
  return out;
}

// Works on a copy, so the addon's own record keeps its icon as written. The result holds the same
// form of icon as clock_icon_row stores: a glyph or an empty text.
ClockCfg take_addon_clock(const ClockCfg& addon_clock) {
  ClockCfg c = addon_clock;
  c.icon = resolve_icon(c.icon).value_or("");
  return c;
}

// The caller's text keeps its styling except for the colour, which is replaced here according to
// `selected`. The caller reports the chip to note_control from the returned rectangle.
Response option_chip(Role role, const Palette& p, const StyledText& text, bool selected, ImVec2 min,
                     std::string_view tooltip) {
  kit::ButtonLook look;
  look.text = text;
  look.fill = selected ? p.accent_soft : p.well;
  // Needs look.fill to be set already, because the colour of a selected text is worked out against
  // that fill.
  look.text.colour = selected ? text_on_fill(p.strong, look.fill, p) : p.muted;
  look.outline = selected ? p.accent : p.line;
  look.rounding = corner_rule_a(p.radius);
  look.min = min;
  look.tooltip = tooltip;
  return kit::framed_button(role, look);
}

// Changes no value itself: the tap is returned and the caller decides what to store.
bool option_label(std::string_view text, bool selected, float size, Colour colour) {
  // The toolkit's selectable sized to the kit's text, which the kit draws.
  StyledText t = sized_text(std::string(text), size, colour);
  const ImVec2 ts = styled_text_size(t);
  // The toolkit paints a selected item with its header colour, so the text colour is adapted to
  // that background; an unselected text keeps the colour it was given.
  if (selected)
    t.colour = text_on_fill(colour, colour_from_im(ImGui::GetColorU32(ImGuiCol_Header)),
                            palette_for_mode(ImGui::GetCurrentContext()));
  // The "##" keeps the toolkit from drawing the text but leaves it in the id. Two options with the
  // same text therefore need different id scopes, as text_option provides.
  const std::string id = "##" + t.text;
  const bool tapped = option_selectable(id.c_str(), selected, 0, ts);
  // Must be read right after the selectable, while it is still the toolkit's last item.
  const ImRect r(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  draw_styled_text_at(ImGui::GetWindowDrawList(), t, r.GetCenter(), ImVec2(0.5f, 0.5f));
  note_control(t.text, r);
  return tapped;
}

// The comparison happens before the tap is applied, so the highlight moves on the next frame. A
// bound text that equals none of the offered values leaves every option of its row unselected.
void text_option(std::string& bound, const std::string& value, std::string_view text, float size, Colour colour) {
  const ItemScope option(value);
  if (option_label(text, bound == value, size, colour)) bound = value;
}

void clock_header_row(UiLang lang, const Palette& p, bool& clock_fullscreen) {
  styled_label(caption_text(tr(lang, "часы", "clock"), p.faint));
  const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
  right_aligned("##clock-header-full", right, [&] {
    const Response r = square_icon_button(Role("full screen"), glyph_utf8(0xE5D0), p, false, 30.0f);
    note_control("##clock-card-fullscreen", r.rect);
    if (r.hovered) ImGui::SetTooltip("%s", tr(lang, "на весь экран", "full screen"));
    if (r.tapped) clock_fullscreen = true;
  });
}

// A built-in chip changes only the style, while an addon chip replaces the whole record. Addon
// chips are drawn unselected even after a tap.
void clock_face_choice(UiLang lang, const Palette& p, ClockCfg& clock, const std::vector<std::string>& enabled_addons) {
  static constexpr std::array<std::pair<const char*, Pair>, 4> kFaces{{
      {"grid", {"сетка", "grid"}},
      {"digital", {"цифры", "digital"}},
      {"analog", {"стрелки", "analog"}},
      {"minimal", {"минимум", "minimal"}},
  }};
  FlowRow row;
  auto chip = [&](Role role, const std::string& text, bool selected) {
    const StyledText t = sized_text(text, 13.5f, p.muted);
    // The width the chip will need: the text plus the frame padding on both sides, so 40 px of
    // text with 8 px padding asks for 56.
    row.next(styled_text_size(t).x + 2 * ImGui::GetStyle().FramePadding.x);
    const Response r = option_chip(role, p, t, selected, ImVec2(0, 36));
    note_control(text, r.rect);
    return r.tapped;
  };
  for (const auto& [value, name] : kFaces) {
    // The built-in chips share one role, so the stored value serves as the scope that tells them
    // apart.
    const ItemScope face(value);
    if (chip(Role("face"), tr(lang, name.ru, name.en), clock.style == value)) clock.style = value;
  }
  // Read every frame: an addon enabled or removed elsewhere shows at once,
  // anywhere in the row, so each chip is its addon's.
  for (const AddonClockChoice& choice : addon_clock_choices(list_installed_addons(), enabled_addons)) {
    const ItemScope addon(choice.id);
    if (chip(Role("addon face"), choice.label, false)) clock = take_addon_clock(choice.clock);
  }
}

// The table points into the record handed in, so it is built on each call and cannot be static
// like the table of faces.
void clock_toggles_row(UiLang lang, const Palette& p, ClockCfg& clock) {
  const std::array<std::pair<bool*, Pair>, 8> items{{
      {&clock.seconds, {"секунды", "seconds"}},
      {&clock.date, {"дата", "date"}},
      {&clock.weekday, {"день", "weekday"}},
      {&clock.battery, {"батарея", "battery"}},
      {&clock.animate, {"анимация", "animation"}},
      {&clock.mono, {"моно", "mono"}},
      {&clock.h24, {"24 часа", "24 hour"}},
      {&clock.follow_theme, {"из темы", "follow theme"}},
  }};
  FlowRow row;
  for (const auto& [field, name] : items) switch_item(row, p, *field, tr(lang, name.ru, name.en), 8.0f);
}

// The visualizer switch comes as a separate reference because it belongs to VizCfg and not to the
// clock record.
void clock_items_row(UiLang lang, const Palette& p, ClockCfg& clock, bool& viz_clock) {
  FlowRow row(8.0f);
  switch_item(row, p, clock.show_headset, tr(lang, "наушники", "headset"), 0.0f);
  switch_item(row, p, clock.show_notifications, tr(lang, "уведомления", "notifications"), 0.0f);
  switch_item(row, p, viz_clock, tr(lang, "визуализатор", "visualizer"), 0.0f);
}

void clock_media_toggles(UiLang lang, const Palette& p, ClockCfg& clock) {
  FlowRow row(0.0f);
  switch_item(row, p, clock.show_media, tr(lang, "медиа на часах", "media on clock"), 8.0f);
  // Tested after the switch is drawn, so it sees the switch's current value. The two hidden
  // settings keep their values and come back as they were left.
  if (!clock.show_media) return;
  switch_item(row, p, clock.media_cover, tr(lang, "обложка", "cover"), 8.0f, 12.0f);
  switch_item(row, p, clock.media_title, tr(lang, "название", "title"), 0.0f, 12.0f);
}

void clock_font_position_row(UiLang lang, const Palette& p, std::string& position, std::string& font) {
  const float h = option_row_height();
  label(tr(lang, "шрифт", "font"), 12.0f, p.faint, h);
  const std::array<std::pair<const char*, Pair>, 3> fonts{
      {{"auto", {"авто", "auto"}}, {"wide", {"широкий", "wide"}}, {"mono", {"моно", "mono"}}}};
  ImGui::PushID("font");
  for (const auto& [value, name] : fonts) {
    text_option(font, value, tr(lang, name.ru, name.en), 12.0f, p.muted);
    // Follows the last font as well, because the spacer and the position choice continue on the
    // same line. The loop below puts it before each later item instead, so that the line ends
    // there.
    ImGui::SameLine();
  }
  ImGui::PopID();
  ImGui::Dummy(ImVec2(10.0f, h));
  ImGui::SameLine();
  label(tr(lang, "время", "position"), 12.0f, p.faint, h);
  const std::array<std::pair<const char*, Pair>, 3> places{
      {{"left", {"слева", "left"}}, {"center", {"центр", "center"}}, {"right", {"справа", "right"}}}};
  ImGui::PushID("position");
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (i) ImGui::SameLine();
    text_option(position, places[i].first, tr(lang, places[i].second.ru, places[i].second.en), 12.0f, p.muted);
  }
  ImGui::PopID();
}

// Stores the code that clock_repaint_ms reads: "off" ends the 40 ms frames even while the
// animation switch is on.
void clock_animation_row(UiLang lang, const Palette& p, std::string& anim) {
  label(tr(lang, "анимация", "animation"), 12.0f, p.faint, option_row_height());
  const std::array<std::pair<const char*, Pair>, 3> kinds{
      {{"drift", {"дрейф", "drift"}}, {"pulse", {"пульс", "pulse"}}, {"off", {"нет", "off"}}}};
  ImGui::PushID("anim");
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (i) ImGui::SameLine();
    text_option(anim, kinds[i].first, tr(lang, kinds[i].second.ru, kinds[i].second.en), 12.0f, p.muted);
  }
  ImGui::PopID();
}

void clock_caption_row(UiLang lang, const Palette& p, ClockCfg& clock) {
  label(tr(lang, "подпись", "caption"), 12.0f, p.faint, ImGui::GetFrameHeight());
  ImGui::SetNextItemWidth(220.0f);
  input_text_with_hint("##clock-caption", tr(lang, "имя, город, что угодно", "name, city, anything"),
                       &clock.caption);
  note_control("##clock-caption", ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
  // An explicit spacing replaces the default one, so the default is added back: with 8 px item
  // spacing the gap is 18 px.
  ImGui::SameLine(0.0f, 10.0f + ImGui::GetStyle().ItemSpacing.x);
  const std::string reset = tr(lang, "сбросить", "reset");
  const Response r = themed_button(Role("reset"), reset, p);
  note_control(reset, r.rect);
  // Resets the whole record, not just the caption: face, switches, colours and icon go back too.
  // VizCfg is untouched.
  if (r.tapped) clock = default_clock_cfg();
}

// The stored text is resolved first and compared as a glyph. When it does not resolve, "none" is
// shown as selected even if the text is not empty.
void clock_icon_row(UiLang lang, const Palette& p, std::string& icon) {
  const std::optional<std::string> current = resolve_icon(icon);
  FlowRow row;
  const std::string icon_label = tr(lang, "значок", "icon");
  row.next(label_width(icon_label, 12.0f));
  styled_label(sized_text(icon_label, 12.0f, p.faint));
  const std::string none = tr(lang, "нет", "none");
  row.next(label_width(none, 12.0f));
  ImGui::PushID("icon-none");
  // Level with the middle of the 30 px icon buttons.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 8.0f);
  if (option_label(none, !current, 12.0f, p.muted)) icon.clear();
  ImGui::PopID();
  for (const IconName& r : icon_table()) {
    const std::string glyph = glyph_utf8(r.glyph);
    // Comparing an empty optional with a text is simply false, so no check is needed when there is
    // no icon.
    const bool selected = current == glyph;
    row.next(34.0f);
    const ItemScope scope(r.en);
    const Response b = option_chip(Role("icon"), p, glyph_text(glyph, selected ? p.strong : p.muted, 18.0f), selected,
                                   ImVec2(34, 30), tr(lang, r.ru, r.en));
    note_control(std::string("icon:") + r.en, b.rect);
    // A tap on the selected icon clears it; a tap on another stores the glyph itself, not its
    // name.
    if (b.tapped) icon = selected ? std::string() : glyph;
  }
}

}  // namespace vtl
