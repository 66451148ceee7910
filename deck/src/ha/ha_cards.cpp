/*
 * Draws one Home Assistant entity as an ImGui card: a header with its name, category menu and
 * star, then a body chosen by the entity's domain. A tap or a committed slider value becomes a
 * call appended to the context's `out`, which also carries the favourite, move and category
 * requests, so nothing is sent while drawing. The light palette is the exception: it is edited in
 * place and flagged through `settings_changed`. Statement order matters throughout, because the
 * layout follows it and `note_last` reads whichever item was drawn just before it.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "ha/ha_cards.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "ha/entity.hpp"
#include "ha/cover_step.hpp"
#include "pages/page_kit.hpp"
#include "pages/text_widgets.hpp"
#include "theme/context_memory.hpp"
#include "theme/style.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets.hpp"
#include "theme/widgets_internal.hpp"
#include "util/text.hpp"

namespace vtl {

namespace {

constexpr const char* kPower = "\xef\xa3\x87";       // U+F8C7
constexpr const char* kTemp = "\xef\x81\xb6";        // U+F076
constexpr const char* kSwatches = "\xee\x90\x8a";    // U+E40A
constexpr const char* kMark = "\xee\x99\xa8";        // U+E668
constexpr const char* kAdd = "\xee\x85\x85";         // U+E145
constexpr const char* kOpen = "\xee\x97\x98";        // U+E5D8
constexpr const char* kClose = "\xee\x97\x9b";       // U+E5DB
constexpr const char* kStop = "\xee\x81\x87";        // U+E047
constexpr const char* kPrevious = "\xee\x81\x85";    // U+E045
constexpr const char* kPlayPause = "\xef\x84\xb7";   // U+F137
constexpr const char* kNext = "\xee\x81\x84";        // U+E044
constexpr const char* kMedia = "\xee\x90\x85";       // U+E405
constexpr const char* kStart = "\xee\x80\xb7";       // U+E037
constexpr const char* kDock = "\xee\xa6\xb2";        // U+E9B2
constexpr const char* kSelect = "\xee\xa3\xa9";      // U+E8E9
constexpr const char* kStar = "\xef\x82\x9a";        // U+F09A
constexpr const char* kMenu = "\xee\x89\x9d";        // U+E25D
constexpr const char* kLeft = "\xee\x97\x84";        // U+E5C4
constexpr const char* kRight = "\xee\x97\x88";       // U+E5C8

// ImGui reads a negative gap as "use the style's item spacing", so the default keeps the rows
// evenly spaced.
void same_line(float gap = -1.0f) { ImGui::SameLine(0.0f, gap); }

void label_at(std::string text, float size, Colour c) {
  styled_label(sized_text(std::move(text), size, c));
}

// The label centred on the previous item of the row.
void row_label(std::string text, float size, Colour c) {
  same_line();
  inline_label(text, size, c);
}

// A row's slider: the wanted width, cut so that the slider and the label
// `after` it on the row end inside the card.
float slider_width(float wanted, std::string_view after = {}, float after_size = 12.0f) {
  // The label costs its own width plus the one spacing in front of it. With 300 left on the row, a
  // label 40 wide and a spacing of 8, a wanted 400 is cut to 252.
  const float label = after.empty() ? 0.0f : label_width(after, after_size) + ImGui::GetStyle().ItemSpacing.x;
  // The floor of 40 is applied last and so wins over the fit: with 60 left and 48 taken by the
  // label, the result is 40 and not 12.
  return std::max(std::min(wanted, ImGui::GetContentRegionAvail().x - label), 40.0f);
}

// Turns the entity, the control and its optional input into a call and adds it to this frame's
// list, in the order the controls were drawn.
void queue(const HaCardContext& c, HaControl control, const HaControlInput& in = {}) {
  c.out.calls.push_back(ha_card_call(c.entity, control, in));
}

// Reads the rectangle of the item ImGui handled last, so it has to follow its control directly; a
// label drawn in between would be recorded instead.
void note_last(const HaCardContext& c, std::string_view what) {
  note_control(c.entity.entity_id + " " + std::string(what), ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
}

// Takes the track from the slider's outcome instead of the last item, so it does not depend on
// what the slider drew last.
void note_slider(const HaCardContext& c, std::string_view what, const SliderOutcome& o) {
  note_control(c.entity.entity_id + " " + std::string(what), o.track);
}

bool icon(const HaCardContext& c, const char* glyph, bool lit, const char* ru, const char* en) {
  return card_icon_button(c.p, glyph, lit, tr(c.lang, ru, en));
}

// The caption names what a tap will do while the tint shows the present state: an entity that is
// on reads "turn off" on an accent fill.
Response power_pill(const Palette& p, bool on, UiLang lang, float width) {
  kit::ButtonLook look;
  const char* caption = on ? tr(lang, "выключить", "turn off") : tr(lang, "включить", "turn on");
  look.text = sized_text(caption, 14.5f, on ? p.accent : p.ink);
  look.fill = on ? at_strength(p.accent, 0.16f) : p.well;
  look.outline = on ? at_strength(p.accent, 0.55f) : p.line_strong;
  look.min = {std::clamp(width, 120.0f, 200.0f), 38};
  return kit::framed_button(look);
}

void state_text(const HaCardContext& c) { row_label(ha_state_text(c.entity, c.lang), 11.5f, c.p.faint); }

// ---- light -------------------------------------------------------------------

void light_power_row(const HaCardContext& c) {
  if (icon(c, kPower, c.active, "вкл/выкл", "on/off")) queue(c, HaControl::Power);
  note_last(c, "power");
  // Without brightness the row ends in the state as words, and the slider below is never drawn.
  if (!ha_light_has_brightness(c.entity)) {
    row_label(ha_state_text(c.entity, c.lang), 13, c.p.muted);
    return;
  }
  same_line();
  // The optional is kept beside the slider's float, so that the label can tell an unknown
  // brightness from a real number. The slider then starts from 0, just under its minimum of 1.
  const auto pct = ha_brightness_pct(c.entity);
  float v = pct.value_or(0);
  const SliderOutcome s =
      float_slider(Role("brightness"), c.p, v, slider_width(std::max(c.width - 104, 90.0f), "100%"), 34, 1, 100, 1);
  note_slider(c, "brightness", s);
  // Clamped before it is narrowed, so the starting 0 becomes 1 and the result fits eight bits.
  const auto whole = static_cast<std::uint8_t>(std::clamp(std::lround(v), 1l, 100l));
  // A commit is reported twice, as an entity and percentage pair in `out.brightness` and as the
  // call itself; both carry the same whole number.
  if (s.committed) {
    c.out.brightness.emplace_back(c.entity.entity_id, whole);
    queue(c, HaControl::Brightness, {.value = double(whole)});
  }
  // During a drag the label follows the finger; otherwise it shows the entity's own brightness, or
  // a dash when there is none.
  const std::string text = s.dragging ? std::to_string(std::lround(v)) + "%"
                           : pct      ? std::to_string(*pct) + "%"
                                      : std::string("\xe2\x80\x94");
  row_label(text, 12, c.p.faint);
}

void colour_temp_row(const HaCardContext& c, const HaTempRange& r) {
  styled_label(glyph_text(kTemp, c.p.faint, 17));
  float v = static_cast<float>(r.value);
  same_line();
  // Room is kept for the text of the range's maximum, not of the current value, so the slider does
  // not change width as the number beside it does.
  const SliderOutcome s =
      float_slider(Role("colour temperature"), c.p, v,
                   slider_width(std::max(c.width - 100, 90.0f), std::to_string(r.max) + "K", 11), 30, float(r.min),
                   float(r.max), float(r.step));
  note_slider(c, "colour temperature", s);
  // Both the call and the label use this converted value and not the raw slider float, so the
  // number shown is the number sent.
  const std::uint32_t k = ha_temp_from_slider(r, v);
  if (s.committed) queue(c, HaControl::ColourTemp, {.value = double(k)});
  row_label(std::to_string(k) + "K", 11, c.p.faint);
}

// A 34 × 34 colour button; selected ones get a strong outline and the mark.
Response swatch(const HaCardContext& c, const HaRgb& rgb, bool selected, const std::string& hover, FlowRow& row) {
  // The width announced to the row has to match the button allocated next; change the two
  // together.
  row.next(34);
  const Response r = kit::allocate(ImVec2(34, 34), kit::Sense::Click, "swatch");
  ImDrawList* dl = ImGui::GetWindowDrawList();
  kit::fill_rect(dl, r.rect, Colour{rgb[0], rgb[1], rgb[2], 255}, 0);
  kit::outline_inside(dl, r.rect, selected ? c.p.strong : c.p.line, selected ? 2.5f : 1.0f, 0);
  if (selected) {
    // The mark is dark on light colours and white on dark ones. On the 0 to 255 scale, yellow
    // (255, 255, 0) gives about 237 and a dark mark, pure blue about 18 and a white one.
    const float luma = 0.2126f * rgb[0] + 0.7152f * rgb[1] + 0.0722f * rgb[2];
    draw_styled_text_at(dl, glyph_text(kMark, luma > 145 ? Colour{0x18, 0x18, 0x1A, 255} : kWhite, 20),
                        r.rect.GetCenter(), ImVec2(0.5f, 0.5f));
  }
  // The text goes in as an argument to "%s", so a percent sign in it would not be read as a
  // format.
  if (r.hovered && !hover.empty()) ImGui::SetTooltip("%s", hover.c_str());
  return r;
}

void colour_swatches(const HaCardContext& c) {
  FlowRow row(8);
  row.next(20);
  styled_label(glyph_text(kSwatches, c.p.faint, 17));
  for (const LightPreset& preset : kLightPresets) {
    // The swatches all allocate under the same name, so the address of the table entry keeps their
    // IDs apart. The queued call takes that same address, which is why the loop variable must stay
    // a reference and not a copy.
    ImGui::PushID(&preset);
    if (was_tapped(swatch(c, preset.colour, ha_preset_selected(preset, c.entity), tr(c.lang, preset.ru, preset.en), row)))
      queue(c, HaControl::Preset, {.preset = &preset});
    ImGui::PopID();
  }
  // Drawn as selected, and a tap sends the same colour again.
  if (const auto current = ha_current_swatch(c.entity, c.light_colors)) {
    const std::string hover = ha_hex_text(*current) + " · " + tr(c.lang, "текущий цвет", "current colour");
    if (was_tapped(swatch(c, *current, true, hover, row))) queue(c, HaControl::Rgb, {.rgb = *current});
  }
  // When the entity reports no colour this is empty, and no palette swatch below is marked as
  // selected.
  const auto rgb = ha_rgb_color(c.entity);
  // A long touch removes one colour, however long the finger stays: the
  // next swatch slides into its place and would otherwise be held too. The
  // press is spent until the button is up again, and its release is no tap.
  ImGuiStorage* store = ImGui::GetStateStorage();
  // The ID is hashed with the ID stack, where `draw_ha_entity_card` has pushed the entity, so each
  // light's card has its own flag.
  const ImGuiID spent_key = ImGui::GetID("palette-long-touch");
  const ImGuiIO& io = ImGui::GetIO();
  // The stored flag holds only for the press that set it: a new click drops it at once, and after
  // the release frame it reads false. The release frame has to be included, because that is when a
  // tap would be reported.
  bool spent = store->GetBool(spent_key, false) && !ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
               (io.MouseDown[0] || ImGui::IsMouseReleased(ImGuiMouseButton_Left));
  // The loop only notes the index and the erase waits until after it; erasing inside would shift
  // the colours while they are still being drawn.
  std::optional<std::size_t> remove;
  for (std::size_t i = 0; i < c.light_colors.size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    const HaRgb colour = c.light_colors[i];
    const std::string hover =
        ha_hex_text(colour) + " · " + tr(c.lang, "удерживайте, чтобы убрать", "hold to remove");
    const Response r = swatch(c, colour, rgb && ha_rgb_near(*rgb, colour), hover, row);
    note_control(c.entity.entity_id + " palette " + std::to_string(i), r.rect);
    // ImGui counts the press in seconds, so this turns true while the finger is still down, on the
    // first frame past 0.6.
    const bool held = r.pressed && io.MouseDownDuration[0] > 0.6f;
    const bool right = r.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
    // A right click removes at once, whatever the flag says. A hold that is already spent fails
    // this test and the tap test below, so it does nothing more.
    if ((held && !spent) || right) {
      remove = i;
      spent = spent || held;
    } else if (was_tapped(r) && !spent) {
      queue(c, HaControl::Rgb, {.rgb = colour});
    }
    ImGui::PopID();
  }
  store->SetBool(spent_key, spent);
  if (remove) {
    // This changes the caller's own palette through the context, and the flag on the next line is
    // what reports that the settings need saving.
    c.light_colors.erase(c.light_colors.begin() + static_cast<std::ptrdiff_t>(*remove));
    c.out.settings_changed = true;
  }
}

void custom_colour_row(const HaCardContext& c) {
  // Kept with the context, not the window: the card is drawn in another row,
  // page slot or grid page after a view change, a search or a page turn.
  ImGuiStorage* store = &context_memory<ImGuiStorage>(ImGui::GetCurrentContext(), "ha-light-colour");
  // Hashed from the text alone and not through the ID stack, so the key stays the same wherever
  // the card is drawn, and the entity's ID keeps the lights apart.
  const ImGuiID key = ImHashStr(("ha-light-colour" + c.entity.entity_id).c_str());
  HaRgb colour = ha_custom_colour_start(c.entity);
  // Minus one means nothing is stored yet; a packed colour uses 24 bits and is never negative.
  // Orange (255, 128, 0) is held as 16744448 and unpacked by the two shifts. The pointer is read
  // at once, because a later insertion into the storage can move the value.
  if (const int* packed = store->GetIntRef(key, -1); *packed >= 0)
    colour = {std::uint8_t(*packed >> 16), std::uint8_t(*packed >> 8), std::uint8_t(*packed)};
  label_at(tr(c.lang, "свой цвет", "custom colour"), 12, c.p.muted);
  same_line();
  float f[3] = {colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f};
  ImGui::SetNextItemWidth(34);
  colour_edit3("##custom", f, ImGuiColorEditFlags_NoInputs | ImGuiColorEditFlags_NoLabel);
  note_last(c, "custom colour");
  // Rounding undoes the division by 255 above, so an untouched colour comes back unchanged;
  // cutting off the fraction could lower a channel by one.
  for (int i = 0; i < 3; ++i) colour[i] = static_cast<std::uint8_t>(std::lround(std::clamp(f[i], 0.0f, 1.0f) * 255));
  // Stored on every frame, edited or not, so the entity's own colour is the starting point only
  // the first time this light's row is drawn.
  store->SetInt(key, (colour[0] << 16) | (colour[1] << 8) | colour[2]);
  row_label(ha_hex_text(colour), 10.5f, c.p.faint);
  same_line();
  if (was_tapped(themed_button(tr(c.lang, "применить", "apply"), c.p))) queue(c, HaControl::Rgb, {.rgb = colour});
  same_line();
  // Worked out once before the button, so that its glyph, its tooltip and whether it is enabled
  // all agree.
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
  // The palette is touched only on a tap, and the settings count as changed only when the add
  // returns true.
  if (was_tapped(kit::framed_button(add)) && add_to_light_palette(c.light_colors, colour)) c.out.settings_changed = true;
}

void light_body(const HaCardContext& c) {
  light_power_row(c);
  // The temperature row and the colour rows are decided separately, so a light can show either,
  // both or neither.
  if (const auto range = ha_light_temp_range(c.entity)) colour_temp_row(c, *range);
  if (ha_light_has_colour(c.entity)) {
    colour_swatches(c);
    custom_colour_row(c);
  }
}

// ---- other domains -----------------------------------------------------------

void cover_body(const HaCardContext& c) {
  if (c.cover_one_button) {
    // The caption depends on the entity, on a snapshot of the process-wide step memory and on the
    // time, so it can change between frames without a tap here.
    const CoverLabel label = ha_cover_step_label(c.entity, CoverStepMemory::process().snapshot(), c.now);
    kit::ButtonLook look;
    look.text = sized_text(tr(c.lang, label.ru, label.en), 14.5f, c.p.ink);
    look.fill = c.p.well;
    look.outline = c.p.line;
    look.min = {104, 34};
    look.tooltip = tr(c.lang, "одна кнопка: открыть, стоп во время движения, закрыть",
                      "one button: open, stop while moving, close");
    // The same control is queued whatever the caption says; which way to step is not decided here.
    if (was_tapped(kit::framed_button(look))) queue(c, HaControl::CoverStep);
    note_last(c, "step");
  } else {
    if (icon(c, kOpen, false, "открыть", "open")) queue(c, HaControl::CoverOpen);
    same_line();
    if (icon(c, kStop, false, "стоп", "stop")) queue(c, HaControl::CoverStop);
    same_line();
    if (icon(c, kClose, false, "закрыть", "close")) queue(c, HaControl::CoverClose);
  }
  // A cover with a position gets a slider and a percentage; one without gets its state in words.
  if (const auto pos = ha_cover_position(c.entity)) {
    same_line();
    // The wanted width is floored at 90 and then loses 60, so `slider_width` has the last word: a
    // card 400 wide asks for 120, while one 300 wide asks for 30 and gets 40.
    float v = float(*pos);
    const SliderOutcome s = float_slider(Role("position"), c.p, v,
                                         slider_width(std::max(c.width - 220, 90.0f) - 60, "100%", 11), 30, 0, 100, 1);
    note_slider(c, "position", s);
    if (s.committed) queue(c, HaControl::CoverPosition, {.value = std::round(v)});
    row_label(std::to_string(std::lround(v)) + "%", 11, c.p.faint);
  } else {
    state_text(c);
  }
}

void climate_body(const HaCardContext& c) {
  // Read once, so both buttons step from the number shown between them. Each call carries the
  // resulting target and not a difference.
  const float target = ha_climate_target(c.entity);
  if (compact_button(c.p, "\xe2\x88\x92")) queue(c, HaControl::ClimateDown, {.value = ha_climate_step(target, -1)});
  row_label(ha_degrees_text(target), 23, c.p.strong);
  same_line();
  if (compact_button(c.p, "+")) queue(c, HaControl::ClimateUp, {.value = ha_climate_step(target, +1)});
  if (const auto now = ha_climate_current(c.entity))
    row_label(std::string(tr(c.lang, "сейчас", "now")) + " " + ha_degrees_text(*now), 11, c.p.faint);
  same_line();
  // Climate has a power control of its own, `ClimatePower`, unlike the lights, fans and players,
  // which queue `Power`.
  if (icon(c, kPower, c.active, "вкл/выкл", "on/off")) queue(c, HaControl::ClimatePower);
}

void media_body(const HaCardContext& c) {
  styled_label(glyph_text(kMedia, c.p.faint, 17));
  row_label(ha_media_app_text(c.entity, c.lang), 10.5f, c.p.faint);
  same_line();
  if (icon(c, kPower, c.active, "вкл/выкл", "on/off")) queue(c, HaControl::Power);
  if (const auto title = ha_media_title(c.entity)) label_at(ellipsize(*title, 44), 12.5f, c.p.muted);
  // The artist is shown only if the attributes are an object and the entry is a string; reading
  // any other type as a string would throw.
  if (c.entity.attributes.is_object())
    if (auto it = c.entity.attributes.find("media_artist"); it != c.entity.attributes.end() && it->is_string())
      label_at(ellipsize(it->get<std::string>(), 44), 11, c.p.faint);
  if (icon(c, kPrevious, false, "назад", "previous")) queue(c, HaControl::MediaPrevious);
  same_line();
  if (icon(c, kPlayPause, c.entity.state == "playing", "пауза", "play/pause")) queue(c, HaControl::MediaPlayPause);
  same_line();
  if (icon(c, kNext, false, "дальше", "next")) queue(c, HaControl::MediaNext);
  if (const auto volume = ha_volume_start(c.entity)) {
    same_line();
    // The slider moves this copy, and only a committed value is queued, rounded to a whole number.
    float v = float(*volume);
    const SliderOutcome s = float_slider(Role("volume"), c.p, v, slider_width(std::max(c.width - 80, 90.0f)), 30, 0, 100, 1);
    note_slider(c, "volume", s);
    const bool committed = s.committed;
    if (committed) queue(c, HaControl::MediaVolume, {.value = std::round(v)});
  }
}

void lock_body(const HaCardContext& c) {
  // Only the state "locked" counts as on; any other state draws the pill as off. `LockPill` is
  // queued in both cases.
  if (was_tapped(power_pill(c.p, c.entity.state == "locked", c.lang, c.width))) queue(c, HaControl::LockPill);
  note_last(c, "pill");
  state_text(c);
}

void fan_body(const HaCardContext& c) {
  if (icon(c, kPower, c.active, "вкл/выкл", "on/off")) queue(c, HaControl::Power);
  same_line();
  // The starting speed depends on whether the fan is active as well as on the entity. The label
  // below reads the same float, so it follows a drag before anything is committed.
  float v = float(ha_fan_start(c.entity, c.active));
  const SliderOutcome s =
      float_slider(Role("speed"), c.p, v, slider_width(std::max(c.width - 130, 90.0f), "100%"), 34, 0, 100, 1);
  note_slider(c, "speed", s);
  const bool committed = s.committed;
  if (committed) queue(c, HaControl::FanSpeed, {.value = std::round(v)});
  row_label(std::to_string(std::lround(v)) + "%", 12, c.p.faint);
}

void select_body(const HaCardContext& c) {
  styled_label(glyph_text(kSelect, c.p.faint, 16));
  same_line();
  kit::ButtonLook look;
  look.text = sized_text(ha_state_text(c.entity, c.lang), 14, c.p.ink);
  look.fill = c.p.well;
  look.outline = c.p.line;
  // Opening and beginning the popup must use the same name at the same ID level; an ID pushed
  // around only one of them would keep the list from appearing.
  if (was_tapped(kit::framed_button(look))) ImGui::OpenPopup("options");
  if (ImGui::BeginPopup("options")) {
    const auto options = ha_select_options(c.entity);
    if (options.empty()) label_at(tr(c.lang, "нет вариантов", "no options"), 11.5f, c.p.muted);
    for (std::size_t i = 0; i < options.size(); ++i)
      if (const std::string& o = options[i]; text_selectable(static_cast<int>(i), o, o == c.entity.state)) {
        queue(c, HaControl::SelectOption, {.option = o});
        // Choosing an option closes the list in the same frame, while `EndPopup` still has to run
        // to match the successful `BeginPopup`.
        ImGui::CloseCurrentPopup();
      }
    ImGui::EndPopup();
  }
}

void vacuum_body(const HaCardContext& c) {
  // Start is lit only while the state is "cleaning"; stop and dock are never lit.
  if (icon(c, kStart, c.entity.state == "cleaning", "старт", "start")) queue(c, HaControl::VacuumStart);
  same_line();
  if (icon(c, kStop, false, "стоп", "stop")) queue(c, HaControl::VacuumStop);
  same_line();
  if (icon(c, kDock, false, "на базу", "dock")) queue(c, HaControl::VacuumDock);
  state_text(c);
}

void valve_body(const HaCardContext& c) {
  if (icon(c, kOpen, false, "открыть", "open")) queue(c, HaControl::ValveOpen);
  same_line();
  if (icon(c, kStop, false, "стоп", "stop")) queue(c, HaControl::ValveStop);
  same_line();
  if (icon(c, kClose, false, "закрыть", "close")) queue(c, HaControl::ValveClose);
}

void update_body(const HaCardContext& c) {
  std::string text = ha_state_text(c.entity, c.lang);
  // The newer version follows the state after an arrow, and only when the attribute is a string
  // that is not empty, so the arrow never points at nothing.
  if (c.entity.attributes.is_object())
    if (auto it = c.entity.attributes.find("latest_version");
        it != c.entity.attributes.end() && it->is_string() && !it->get_ref<const std::string&>().empty())
      text += " \xe2\x86\x92 " + it->get<std::string>();
  label_at(text, 12, c.p.muted);
  // Only the state "on" brings the button. Returning before `same_line` matters, as otherwise
  // whatever is drawn next would be pulled onto this row.
  if (c.entity.state != "on") return;
  same_line();
  kit::ButtonLook look;
  look.text = sized_text(tr(c.lang, "обновить", "install"), 13, c.p.accent);
  look.fill = at_strength(c.p.accent, 0.12f);
  look.outline = at_strength(c.p.accent, 0.40f);
  look.min = {0, 30};
  if (was_tapped(kit::framed_button(look))) queue(c, HaControl::UpdateInstall);
}

void toggle_body(const HaCardContext& c) {
  if (ha_on_off_button(c.p, c.active, c.lang, c.width)) queue(c, HaControl::Power);
  note_last(c, "pill");
  state_text(c);
}

void run_button(const HaCardContext& c) {
  kit::ButtonLook look;
  look.text = sized_text(tr(c.lang, "запустить", "run"), 14, c.state_colour);
  look.fill = at_strength(c.state_colour, 0.12f);
  look.outline = at_strength(c.state_colour, 0.40f);
  // The width follows the card only from 120 to 180, so a card 300 wide gets a button of 180.
  look.min = {std::clamp(c.width, 120.0f, 180.0f), 38};
  if (was_tapped(kit::framed_button(look))) queue(c, HaControl::Run);
}

void number_slider(const HaCardContext& c) {
  HaNumberRange r = ha_number_range(c.entity);
  // The formatter needs the maximum as well as the value. It gets a copy, so it holds no reference
  // to the range that the slider is editing.
  const float max = r.max;
  const SliderOutcome s = float_slider_row(Role("value"), c.p, ha_entity_name(c.entity), r.value, r.min, r.max, r.step,
                                           [max](float v) { return ha_number_text(v, max); });
  note_slider(c, "value", s);
  // The slider has written the new number into the local range, so this sends the edited value and
  // not the entity's old one.
  if (s.committed) queue(c, HaControl::NumberValue, {.value = r.value});
}

void value_text(const HaCardContext& c) {
  // Kept in a variable because the text size is chosen from the very string that is drawn.
  const std::string t = ha_state_text(c.entity, c.lang);
  label_at(t, ha_value_text_size(t), c.active ? c.p.accent : c.p.strong);
}

}  // namespace

// Gives callers outside the anonymous namespace the same pill the lock card draws, reduced to
// whether it was tapped.
bool ha_on_off_button(const Palette& p, bool on, UiLang lang, float width) {
  return was_tapped(power_pill(p, on, lang, width));
}

void ha_tile_pager(const Palette& p, std::uint64_t& index, std::size_t pages, std::size_t tiles, UiLang lang) {
  // The index belongs to the caller and is changed in place. It is tested again after the tap
  // because it is unsigned: stepping back from 0 would wrap to a huge page number.
  if (was_tapped(nav_arrow_button(p, kLeft, index > 0)) && index > 0) --index;
  // Drawn between the arrows, so a step back shows here in the same frame and a step forward in
  // the next one.
  row_label(ha_pager_position(index, pages), 12, p.muted);
  same_line();
  // Written as index + 1 < pages because pages - 1 would wrap when there are no pages. With 3
  // pages, index 2 gives 3 < 3 and the arrow is off.
  if (was_tapped(nav_arrow_button(p, kRight, index + 1 < pages)) && index + 1 < pages) ++index;
  row_label(ha_pager_count(tiles, lang), 10.5f, p.faint);
}

void draw_ha_card_header(const HaCardContext& c) {
  const float start = ImGui::GetCursorScreenPos().x;
  const float right = start + c.width;
  styled_label(glyph_text(ha_domain_glyph(ha_entity_domain(c.entity.entity_id)), c.state_colour, 22));
  same_line();
  // The name gets what is left after the glyph and the 196 held back on the right, but at least
  // 60. On a card 400 wide whose glyph and gap take 30, that is 174.
  const float column = std::max(right - ImGui::GetCursorScreenPos().x - 196, 60.0f);
  ImGui::BeginGroup();
  StyledText name = sized_text(one_line_ellipsized(ha_entity_name(c.entity), 40), 15, c.p.strong);
  name.strong = true;
  // The ellipsis limits characters and this clip limits width, so 40 wide letters still cannot run
  // under the buttons. Adding two `ImVec2` needs the operators enabled by the define at the top.
  ImGui::PushClipRect(ImGui::GetCursorScreenPos(), ImGui::GetCursorScreenPos() + ImVec2(column, 60), true);
  styled_label(name);
  styled_label(sized_text(ha_card_subtitle(c.entity, c.lang), 10, c.p.faint));
  ImGui::PopClipRect();
  ImGui::EndGroup();
  right_aligned(("hdr" + c.entity.entity_id).c_str(), right, [&] {
    const std::string& id = c.entity.entity_id;
    // Left to right: the category menu, move up, move down, the star.
    bool menu_tapped = false;
    {
      const ScopedTextSize glyph(15, FontFamily::Material);
      ImGui::PushStyleColor(ImGuiCol_Text, im_colour_vec(c.p.faint));
      const bool clicked = toolkit_button((std::string(kMenu) + "##category-menu").c_str());
      ImGui::PopStyleColor();
      // A drag of the page that ends over it is no tap.
      const ImGuiIO& io = ImGui::GetIO();
      // ImGui keeps the longest drag distance squared, so the threshold is squared too: a
      // threshold of 6 allows up to 36.
      menu_tapped = clicked && io.MouseDragMaxDistanceSqr[0] <= io.MouseDragThreshold * io.MouseDragThreshold;
    }
    note_last(c, "menu");
    if (menu_tapped) ImGui::OpenPopup("category");
    // The arrows need an open category tab whose index is still in range and whose list holds this
    // entity; elsewhere there is no order to change.
    if (c.category_tab && *c.category_tab < c.categories.size()) {
      const auto& list = c.categories[*c.category_tab].entities;
      const auto it = std::find(list.begin(), list.end(), id);
      if (it != list.end()) {
        const auto p = static_cast<std::size_t>(it - list.begin());
        same_line();
        // The first entity cannot move up and the last cannot move down, so a list of one shows
        // both arrows disabled. A tap only records the entity, the tab and a direction; the list
        // itself is not reordered here.
        if (mini_icon_button(c.p, kOpen, tr(c.lang, "выше", "move up"), p > 0))
          c.out.move = HaTileMove{id, *c.category_tab, -1};
        same_line();
        if (mini_icon_button(c.p, kClose, tr(c.lang, "ниже", "move down"), p + 1 < list.size()))
          c.out.move = HaTileMove{id, *c.category_tab, +1};
      }
    }
    same_line();
    const bool favourite = std::find(c.favorites.begin(), c.favorites.end(), id) != c.favorites.end();
    kit::ButtonLook star;
    star.text = glyph_text(kStar, favourite ? c.p.warn : c.p.faint, 15);
    // Only the entity's ID is reported, not the wanted state, so whoever handles it must flip the
    // favourite.
    if (was_tapped(kit::framed_button(star))) c.out.favorite_toggle = id;
    note_last(c, "star");
    if (ImGui::BeginPopup("category")) {
      styled_label(caption_text(tr(c.lang, "категория", "category"), c.p.faint));
      bool in_any = false;
      for (const HaCategory& cat : c.categories) {
        const bool in = std::find(cat.entities.begin(), cat.entities.end(), id) != cat.entities.end();
        in_any = in_any || in;
        // The category's ID keeps its button apart from another category with the same name.
        push_key_id(cat.id);
        if (choice_button(c.p, cat.name, in)) {
          // The second half of the pair is optional: a category's ID assigns the entity to it, and
          // an empty value, used below, takes it out.
          c.out.category_assignment = std::pair{id, std::optional<std::string>(cat.id)};
          ImGui::CloseCurrentPopup();
        }
        ImGui::PopID();
      }
      if (c.categories.empty()) label_at(tr(c.lang, "создайте категорию выше", "create a category above"), 11.5f, c.p.muted);
      // The membership test comes first, so the button is not even drawn for an entity that is in
      // no category.
      if (in_any && plain_button(tr(c.lang, "убрать из категории", "remove from category"), c.p)) {
        c.out.category_assignment = std::pair{id, std::optional<std::string>()};
        ImGui::CloseCurrentPopup();
      }
      ImGui::EndPopup();
    }
  });
}

void draw_ha_entity_card(const HaCardContext& c) {
  // Controls have the same names on every card, so the entity's ID keeps their states and popups
  // apart. Bodies that return early leave only their own function, so the matching `PopID` is
  // still reached.
  ImGui::PushID(c.entity.entity_id.c_str());
  draw_ha_card_header(c);
  ImGui::Dummy(ImVec2(0, 6));
  // The section depends on the entity's domain alone, not on its state. There is no default case,
  // so a new section draws nothing below the header until it gets a case here.
  switch (ha_card_section(ha_entity_domain(c.entity.entity_id))) {
    case HaCardSection::Fan: fan_body(c); break;
    case HaCardSection::Lock: lock_body(c); break;
    case HaCardSection::Light: light_body(c); break;
    case HaCardSection::Cover: cover_body(c); break;
    case HaCardSection::Run: run_button(c); break;
    case HaCardSection::Valve: valve_body(c); break;
    case HaCardSection::Vacuum: vacuum_body(c); break;
    case HaCardSection::Update: update_body(c); break;
    case HaCardSection::Media: media_body(c); break;
    case HaCardSection::Number: number_slider(c); break;
    case HaCardSection::Select: select_body(c); break;
    case HaCardSection::Climate: climate_body(c); break;
    case HaCardSection::Value: value_text(c); break;
    case HaCardSection::Toggle: toggle_body(c); break;
    case HaCardSection::StateText: label_at(ha_state_text(c.entity, c.lang), 13.5f, c.p.muted); break;
  }
  ImGui::PopID();
}

}  // namespace vtl
