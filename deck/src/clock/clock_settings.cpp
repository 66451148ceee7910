/*
 * Lays out the clock card from top to bottom, combining the shared option rows with the slider,
 * anchor and colour rows defined here. Edits of the face go into the caller's working copy, while
 * the visualizer strip is edited directly in the live settings. Integer fields pass through a
 * float slider and return by way of slider_to_int. Several rows carry the same label, so the code
 * relies on nested id scopes: one around a section and one around each group inside it.
 */
#include "clock/clock_settings.hpp"

#include <imgui.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/deck_app.hpp"
#include "clock/clock_export.hpp"
#include "clock/clock_options.hpp"
#include "pages/page_kit.hpp"
#include "theme/style.hpp"
#include "theme/toolkit_items.hpp"
#include "theme/widgets.hpp"

namespace vtl {
namespace {

void space(float px) { ImGui::Dummy(ImVec2(0.0f, px)); }

std::string whole(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
  return buf;
}

// One float slider over an integer field.
template <class Int>
void int_field_slider(const Palette& p, const char* text, Int& field, float min, float max, float step,
                      bool percent = false) {
  float v = static_cast<float>(field);
  // `percent` only adds the sign to the shown text; the field holds the same whole number, 80 for
  // "80%".
  auto shown = [percent](float x) { return whole(x) + (percent ? "%" : ""); };
  // The slider works on a copy, and the field is written only when a change is reported. Drawing
  // the row alone therefore leaves a stored value as it is, even one outside the slider's range.
  if (float_slider_row(p, text, v, min, max, step, shown).changed) field = slider_to_int<Int>(v);
}

// `id` is the code that gets stored; the other two are its labels.
struct Anchor {
  const char* id;
  const char* ru;
  const char* en;
};
constexpr std::array<Anchor, 9> kAnchors{{
    {"tl", "верх-лево", "top-left"},
    {"tc", "верх", "top"},
    {"tr", "верх-право", "top-right"},
    {"ml", "лево", "left"},
    {"mc", "центр", "centre"},
    {"mr", "право", "right"},
    {"bl", "низ-лево", "bottom-left"},
    {"bc", "низ", "bottom"},
    {"br", "низ-право", "bottom-right"},
}};

// A collapsible section under its own fixed id, closed at first; its
// header is an unframed toolkit tree node.
bool section(const Palette& p, const char* text, const char* id) {
  const ScopedTextSize small(12.5f);
  ImGui::PushStyleColor(ImGuiCol_Text, im_colour_vec(p.muted));
  // After "###" the toolkit takes the id from the fixed part alone, so a section stays open when
  // the language changes its label.
  const std::string label = std::string(text) + "###" + id;
  // Nothing is pushed for an open node, so callers must not pop a tree level; they open an id
  // scope of their own instead.
  const bool open = tree_node(label.c_str(), ImGuiTreeNodeFlags_NoTreePushOnOpen | ImGuiTreeNodeFlags_SpanAvailWidth);
  note_control(id, ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
  ImGui::PopStyleColor();
  return open;
}

}  // namespace

// Clamps before the cast, because converting a float outside the integer's range is undefined. For
// an 8-bit unsigned field 2.5 gives 3, 300 gives 255 and -4 gives 0; NaN and infinities count as
// 0.
template <class Int>
Int slider_to_int(float v) {
  const double r = std::round(static_cast<double>(v));
  const double lo = static_cast<double>(std::numeric_limits<Int>::min());
  const double hi = static_cast<double>(std::numeric_limits<Int>::max());
  return static_cast<Int>(std::clamp(std::isfinite(r) ? r : 0.0, lo, hi));
}
// The template's body is visible only here, so callers elsewhere can link only against the types
// listed. Another integer type needs its own line.
template std::uint8_t slider_to_int<std::uint8_t>(float);
template std::uint16_t slider_to_int<std::uint16_t>(float);
template std::int16_t slider_to_int<std::int16_t>(float);

// Each group of sliders under a scope of its own: rows of two groups share
// labels ("size", "opacity", "offset X"), and a row's identity is its label.
void viz_size_sliders(UiLang lang, const Palette& p, VizCfg& viz) {
  ImGui::PushID("viz-size");
  int_field_slider(p, tr(lang, "полосы", "bars"), viz.bars, 4, 24, 1);
  int_field_slider(p, tr(lang, "высота", "height"), viz.height, 6, 240, 1);
  int_field_slider(p, tr(lang, "ширина", "width"), viz.width, 40, 1000, 1);
  int_field_slider(p, tr(lang, "шаг", "gap"), viz.gap, 0, 8, 0.1f);
  ImGui::PopID();
}

void viz_style_choice(UiLang lang, const Palette& p, std::string& style) {
  static constexpr std::array<std::array<const char*, 3>, 4> kStyles{{
      {"bars", "полосы", "bars"},
      {"dots", "точки", "dots"},
      {"wave", "волна", "wave"},
      {"circular", "кругом", "circular"},
  }};
  FlowRow row;
  ImGui::PushID("viz-style");
  for (const auto& [id, ru, en] : kStyles) {
    const char* text = tr(lang, ru, en);
    // Measured at the size the option is drawn with, so the two 12.5 values have to change
    // together.
    row.next(label_width(text, 12.5f));
    text_option(style, id, text, 12.5f, p.muted);
  }
  ImGui::PopID();
}

// Serves both the strip and the media box. Its scope name is fixed, so two pickers in one frame
// stay apart only through the scope each caller opens around its section.
void anchor_choice(UiLang lang, const Palette& p, std::string& anchor) {
  ImGui::PushID("place");
  FlowRow row;
  const char* place = tr(lang, "положение", "place");
  row.next(label_width(place, 12.0f));
  styled_label(sized_text(place, 12.0f, p.faint));
  for (const Anchor& a : kAnchors) {
    const char* text = tr(lang, a.ru, a.en);
    row.next(label_width(text, 12.0f));
    text_option(anchor, a.id, text, 12.0f, p.muted);
  }
  ImGui::PopID();
}

// Opacity stops at 20, so the strip cannot be faded out completely here; hiding it is the
// visualizer switch's task.
void viz_offset_sliders(UiLang lang, const Palette& p, VizCfg& viz) {
  ImGui::PushID("viz-offset");
  int_field_slider(p, tr(lang, "сдвиг X", "offset X"), viz.offset_x, -50, 50, 1);
  int_field_slider(p, tr(lang, "сдвиг Y", "offset Y"), viz.offset_y, -50, 50, 1);
  int_field_slider(p, tr(lang, "прозрачность", "opacity"), viz.opacity, 20, 100, 1, true);
  ImGui::PopID();
}

void media_size_sliders(UiLang lang, const Palette& p, ClockCfg& clock) {
  ImGui::PushID("media-size");
  int_field_slider(p, tr(lang, "размер", "size"), clock.media_size, 40, 220, 1);
  int_field_slider(p, tr(lang, "прозрачность", "opacity"), clock.media_opacity, 20, 100, 1, true);
  ImGui::PopID();
}

// Separate from the size sliders so that the anchor choice can stand between the two groups.
void media_offset_sliders(UiLang lang, const Palette& p, ClockCfg& clock) {
  ImGui::PushID("media-offset");
  int_field_slider(p, tr(lang, "сдвиг X", "offset X"), clock.media_offset_x, -50, 50, 1);
  int_field_slider(p, tr(lang, "сдвиг Y", "offset Y"), clock.media_offset_y, -50, 50, 1);
  ImGui::PopID();
}

void clock_colour_row(UiLang lang, const Palette& p, ClockCfg& clock) {
  const std::array<std::pair<std::string*, std::array<const char*, 2>>, 3> items{{
      {&clock.accent, {"акцент", "accent"}},
      {&clock.bg_top, {"фон сверху", "background top"}},
      {&clock.bg_bottom, {"фон снизу", "background bottom"}},
  }};
  FlowRow row(0.0f);
  bool first = true;
  for (const auto& [field, names] : items) {
    const char* text = tr(lang, names[0], names[1]);
    // Label, 40 px for the button and its spacing, and a 10 px gap before every item but the
    // first: a 50 px label asks for 90 px in first place and 100 px later.
    row.next(label_width(text, 12.0f) + 40.0f + (first ? 0.0f : 10.0f));
    if (!first) {
      // The gap counted into the width above. The zero spacing after it keeps the toolkit's
      // default from being added.
      ImGui::Dummy(ImVec2(10.0f, 1.0f));
      ImGui::SameLine(0.0f, 0.0f);
    }
    first = false;
    // The group turns label and button into one item for the layout.
    ImGui::BeginGroup();
    styled_label(sized_text(text, 12.0f, p.faint));
    ImGui::SameLine();
    // The field's address tells the three buttons apart. Their ids hold from frame to frame only
    // while the record stays at the same address.
    ImGui::PushID(field);
    hex_colour_button(*field, p.accent);
    ImGui::PopID();
    ImGui::EndGroup();
  }
}

// Rows take effect in drawing order: a switch changed in an upper row already decides what is
// drawn below it in the same frame.
void clock_settings_page(DeckApp& app, const Palette& p, ClockCfg& clock, Instant now) {
  const UiLang lang = app.lang;
  VizCfg& viz = app.config.viz;
  // Full width for the items that follow, until the matching pop at the end; the caption field
  // sets its own width.
  ImGui::PushItemWidth(ImGui::GetContentRegionAvail().x);
  clock_header_row(lang, p, app.nav.fullscreen_clock);
  clock_face_choice(lang, p, clock, app.config.addons.enabled);
  space(4);
  clock_toggles_row(lang, p, clock);
  space(4);
  clock_items_row(lang, p, clock, viz.clock);
  // The header is drawn only while the strip is on, since the right side is not evaluated
  // otherwise.
  if (viz.clock && section(p, tr(lang, "вид и место визуализатора", "visualizer look and place"), "clock-viz-look")) {
    ImGui::PushID("clock-viz-look");
    viz_size_sliders(lang, p, viz);
    viz_style_choice(lang, p, viz.style);
    space(2);
    anchor_choice(lang, p, viz.anchor);
    viz_offset_sliders(lang, p, viz);
    ImGui::PopID();
  }
  space(4);
  clock_media_toggles(lang, p, clock);
  if (clock.show_media && section(p, tr(lang, "вид и место медиа", "media look and place"), "clock-media-look")) {
    ImGui::PushID("clock-media-look");
    media_size_sliders(lang, p, clock);
    anchor_choice(lang, p, clock.media_place);
    media_offset_sliders(lang, p, clock);
    ImGui::PopID();
  }
  space(4);
  clock_font_position_row(lang, p, clock.position, clock.font);
  space(4);
  clock_animation_row(lang, p, clock.anim);
  // Keeps this "size" row apart from others with the same label.
  ImGui::PushID("clock-face-sliders");
  const SliderOutcome speed = float_slider_row(p, tr(lang, "скорость", "speed"), clock.speed, 0.2f, 3.0f, 0.01f, [](float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f×", static_cast<double>(v));
    return std::string(buf);
  });
  note_control("clock speed", speed.track);
  // The field is a factor and only its text is a percentage: 1.25 is shown as "125%".
  float_slider_row(p, tr(lang, "размер", "size"), clock.font_scale, 0.6f, 1.8f, 0.01f,
                   [](float v) { return whole(v * 100.0f) + "%"; });
  ImGui::PopID();
  space(4);
  const bool from_theme = clock.follow_theme || clock.mono;
  if (from_theme)
    small_label(tr(lang, "цвета берутся из активной темы; выключите «из темы», чтобы задать свои.",
                   "colours come from the active theme; switch “follow theme” off to pick your own."),
                p.faint);
  // Called with a flag rather than conditionally, so begin and end always pair. The colour buttons
  // stay visible but inactive, and the stored colours are kept.
  ImGui::BeginDisabled(from_theme);
  clock_colour_row(lang, p, clock);
  ImGui::EndDisabled();
  space(4);
  clock_caption_row(lang, p, clock);
  space(2);
  clock_icon_row(lang, p, clock.icon);
  space(6);
  // Stands last, so it receives the record with the edits made above in this frame.
  clock_save_export_row(app, p, clock, now);
  ImGui::PopItemWidth();
}

}  // namespace vtl
