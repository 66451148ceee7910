#pragma once
// The program's widget kit: every page builds its controls from these free
// functions. Each places one element into the current toolkit window's
// layout (the cursor flow), takes its colours from the palette the caller
// passes, and reports what the user did. State lives in the toolkit: the
// interaction records and eased animation values per identity.
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/tr.hpp"
#include "theme/fonts.hpp"
#include "theme/hand.hpp"
#include "theme/palette.hpp"

namespace vtl {

// ---- shared notions ----------------------------------------------------------

// A control's role on what it acts on ("power", "volume", "colour 3"). Its
// identity is the role under the current id scope, which a list item opens
// with its own key (ItemScope): never a position or a count, so that a press
// held while a list changes stays on its control.
class Role {
 public:
  explicit Role(std::string_view name);
  ImGuiID id() const { return id_; }

 private:
  ImGuiID id_;
};

// The id scope of one item of a list, opened with the item's own key (an
// entity id, a device address, a notification id), for as long as it lives.
class ItemScope {
 public:
  explicit ItemScope(std::string_view key);
  explicit ItemScope(std::uint64_t key);
  ~ItemScope();
  ItemScope(const ItemScope&) = delete;
  ItemScope& operator=(const ItemScope&) = delete;
};

inline constexpr Colour kWhite{255, 255, 255, 255};

// Every stored byte (alpha too) scaled by k, rounded, clamped to 0..255.
Colour at_strength(Colour c, float k);

// The least contrast a text keeps with the fill it stands on.
inline constexpr float kMinTextContrast = 3.0f;

// `text` when it reads on `fill` (a translucent fill laid over the page
// background), else whichever of the palette's `strong` and `bg` reads best.
Colour text_on_fill(Colour text, Colour fill, const Palette& p);

// Corner radius rules: A = clamp(r, 0, 40) cut to whole px; B = max(r, 0)
// rounded, at most 255.
float corner_rule_a(float radius);
float corner_rule_b(float radius);

// Text attributes the kit hands to the toolkit. Without a size the Body
// text style applies; without a colour the style's text colour.
struct StyledText {
  std::string text;
  std::optional<float> size;
  std::optional<Colour> colour;
  FontFamily family = FontFamily::Proportional;
  float letter_spacing = 0.0f;
  bool strong = false;  // emphasis mark; the toolkit has no bold, the explicit colour shows it
};

// What the toolkit reports for a placed element.
struct Response {
  ImRect rect;
  ImGuiID id = 0;
  bool hovered = false;
  bool pressed = false;  // pointer button held on it
  bool tapped = false;   // keyboard activation, or a primary click released without dragging
  bool drag_started = false;
  bool dragged = false;
  bool drag_stopped = false;
  bool changed = false;
};

// The toolkit's animation time (seconds for the whole 0..1 range).
inline constexpr float kAnimationTime = 1.0f / 12.0f;

// The eased flag of `condition` under `id`: a linear value moving toward the
// condition at a constant rate, eased out cubically toward its target. A new
// identity starts at its target.
float eased_flag(ImGuiID id, bool condition);

// Asks the runner for another frame at once (moving parts); the runner takes
// the request with take_repaint_request().
void request_repaint();
bool take_repaint_request();

// ---- text makers -------------------------------------------------------------

StyledText sized_text(std::string text, float size, Colour colour);
// Lower-cased (full Unicode), size 11, letter spacing 1.3.
StyledText caption_text(std::string_view text, Colour colour);
// In the icon family, whatever the text.
StyledText glyph_text(std::string text, Colour colour, float size);
// The icon family for exactly one character in U+E000..U+F8FF, else the
// proportional family.
FontFamily glyph_font_family(std::string_view text);
// White space runs collapsed to one space, then shortened to n characters.
std::string one_line_ellipsized(std::string_view text, std::size_t n);

// Relative time of a timestamp: "just now", "{n} min ago", "{n} h ago",
// "{n} d ago" in the interface language; 0 gives the empty text.
std::string time_ago_text(std::uint64_t ts_ms, std::uint64_t now_ms, UiLang lang);
// With the system's real-time clock.
std::string time_ago_text(std::uint64_t ts_ms, UiLang lang);

// A line feed or a carriage return. Laid out on one line, a run of them
// inside a text is drawn as one space; wrapped, the text breaks there.
inline bool is_line_break(unsigned int c) { return c == '\n' || c == '\r'; }

// Size of a styled text laid out on one line.
ImVec2 styled_text_size(const StyledText& t);
// Draws a styled text on one line with its top-left corner at `pos`;
// characters a baked size lacks come from another size of the family.
void draw_styled_text(ImDrawList* dl, const StyledText& t, ImVec2 pos);
// The lines of a styled text wrapped to `width`: at line breaks (CR LF is
// one), after the last space that fits, or inside a word longer than a line.
std::vector<std::string_view> wrap_styled_text(const StyledText& t, float width);
// Draws with the anchor (0..1 on each axis of the text box) placed at `pos`.
void draw_styled_text_at(ImDrawList* dl, const StyledText& t, ImVec2 pos, ImVec2 anchor);
// The same with every glyph from `font` (a font of another atlas, drawn with
// that atlas's texture) where it has them all; false, drawing nothing, when
// it lacks one. Placed by the text's size in its own family.
bool draw_styled_text_in(ImDrawList* dl, const StyledText& t, const ImFont* font, ImVec2 pos, ImVec2 anchor);

// ---- labels ------------------------------------------------------------------

void small_label(std::string_view text, Colour colour);
void big_digits_label(std::string_view text, Colour colour);
void page_header(Colour title_colour, Colour subtitle_colour, std::string_view title, std::string_view subtitle);
Response tinted_chip(std::string_view text, Colour c);
void row_with_error_note(const std::function<void()>& row, const Palette& p, std::string_view app_message,
                         std::string_view card_message);
// A styled text placed as a label in the layout, wrapped at the width left
// when `wrap` is set.
void styled_label(const StyledText& t, bool wrap = false);

// While it lives, the toolkit's own widgets (boxes and their lists,
// selectable rows, headers, text editors) draw their text at `size` px of
// `family` instead of the default size.
class ScopedTextSize {
 public:
  explicit ScopedTextSize(float size, FontFamily family = FontFamily::Proportional);
  ~ScopedTextSize();
  ScopedTextSize(const ScopedTextSize&) = delete;
  ScopedTextSize& operator=(const ScopedTextSize&) = delete;

 private:
  ImFont* font_;
  float saved_scale_;
};

// The monospace text style of the applied theme (13.5 px times its font
// factor).
float monospace_text_size();

// ---- toolkit buttons ---------------------------------------------------------

Response themed_button(Role role, std::string_view text, const Palette& p);
// The same frame with its text at another size and colour (the toolkit's
// text colour is not read: the kit draws the text).
Response themed_button(Role role, std::string_view text, const Palette& p, float text_px, Colour text_colour);
Response filled_button(Role role, std::string_view text, Colour fill, float radius);
bool choice_button(Role role, const Palette& p, std::string_view text, bool selected);
bool wide_choice_button(Role role, const Palette& p, std::string_view text, bool selected, float width);
bool compact_button(Role role, const Palette& p, std::string_view text);
Response glyph_button(Role role, std::string_view text, const Palette& p, float width);
bool icon_button(Role role, const Palette& p, std::string_view glyph, bool selected, float side);
bool card_icon_button(Role role, const Palette& p, std::string_view glyph, bool on, std::string_view hover_text);
bool mini_icon_button(Role role, const Palette& p, std::string_view glyph, std::string_view hover_text, bool enabled);

struct OverlayPlacement {
  float top = 0;
  float side = 40;
  Colour fill, glyph, outline, active;
};
Response overlay_glyph_button(Role role, const OverlayPlacement& place, std::string_view glyph, bool active,
                              std::string_view hover_text, float left);

void tab_chip_button(std::uint8_t& current, const Palette& p, std::uint8_t value, std::string_view label,
                     std::size_t count);

// The on/off switch, 52 × 28, drawn by the kit.
Response toggle_switch(Role role, bool& value, const Palette& p);

// ---- drawn controls: sliders, tiles, progress, colour fields -----------------

struct SliderOutcome {
  bool changed = false;
  bool committed = false;
  bool active = false;
  bool dragging = false;
  ImRect track;  // the touch rectangle, where a caller marks the slider
};

// The touch slider on the rectangle (left, right, top, bottom): only a 40 px
// band around the knob answers; a drag decides once per press whether it
// moves the value (mostly sideways) or belongs to the page's scrolling, which
// then takes it over and nothing is committed. While held the slider keeps
// its own value and writes it into `value` whatever the caller passes; the
// release commits where the finger lifted.
SliderOutcome touch_slider(ImGuiID id, float& value, float left, float right, float top, float bottom, float min,
                           float max, float step);
SliderOutcome touch_slider(Role role, float& value, float left, float right, float top, float bottom, float min,
                           float max, float step);
void paint_slider_track(const Palette& p, const ImRect& track, bool active, float fraction);
// The labelled slider row: label column, track, value text at the right
// (monospace, `strong` while active). As wide as the space left (at least
// 160 px) unless a width is given.
SliderOutcome float_slider_row(const Palette& p, std::string_view label, float& value, float min, float max,
                               float step, const std::function<std::string(float)>& value_text,
                               float width = 0.0f);
SliderOutcome int_slider_row(const Palette& p, std::string_view label, std::uint32_t& value, std::int32_t min,
                             std::int32_t max, float width = 0.0f);
SliderOutcome float_slider(Role role, const Palette& p, float& value, float width, float height, float min, float max,
                           float step);
SliderOutcome float_slider_row(Role role, const Palette& p, std::string_view label, float& value, float min, float max,
                               float step, const std::function<std::string(float)>& value_text,
                               float width = 0.0f);
SliderOutcome int_slider_row(Role role, const Palette& p, std::string_view label, std::uint32_t& value,
                             std::int32_t min, std::int32_t max, float width = 0.0f);

struct HomeTile {
  std::string title;
  std::string subtitle;
  std::string glyph;
  std::optional<std::string> badge;
  Colour badge_colour;
  float appear = 1.0f;
  bool dimmed = false;
};
Response home_tile(Role role, const Palette& p, const HomeTile& tile, ImVec2 size);
// The tile's drawn rectangle for its area and animation state.
ImRect home_tile_rect(const ImRect& area, float appear, float hover, float press);

Response square_icon_button(Role role, std::string_view glyph, const Palette& p, bool selected, float side);
Response nav_arrow_button(Role role, const Palette& p, std::string_view glyph, bool enabled);
Response progress_bar(const Palette& p, std::uint64_t value, std::uint64_t total, std::string_view caption);
// The moving segment of an indeterminate bar at input time t (seconds).
std::pair<float, float> progress_segment(float left, float right, double t);
void status_square(Colour colour, bool filled, float side);
void divider_line(Colour colour, float radius);
// A swatch bound to a colour text; the picker writes "#rrggbb" of the
// straight colour back.
void hex_colour_button(Role role, std::string& text, Colour fallback);
// The same without an opacity control, for colours that keep none.
void opaque_colour_button(Role role, std::string& text, Colour fallback);
// "#rrggbb" of a straight-alpha toolkit colour.
std::string straight_hex(const ImVec4& colour);

}  // namespace vtl
