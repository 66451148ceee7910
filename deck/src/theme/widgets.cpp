/*
 * Measures, draws and places the kit's texts, labels and buttons. Drawing a line and measuring it
 * share one glyph walk, so a reserved box matches what is painted in it. Most buttons here fill in
 * a ButtonLook and hand it to kit::framed_button, then return its response or just the tap. Eased
 * values live in the toolkit's state storage, while a repaint flag carries requests from the kit
 * to the runner between frames. The define has to come before the toolkit's headers, which then
 * supply the vector sum used in tinted_chip.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "theme/widgets.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

#include "theme/big_text.hpp"
#include "theme/style.hpp"
#include "theme/widgets_internal.hpp"
#include "util/text.hpp"
#include "util/unicode_case.hpp"

namespace vtl {

// ---- shared notions ----------------------------------------------------------

Colour at_strength(Colour c, float k) {
  // Adding a half before the cut rounds the product, and the clamp precedes the cast because a
  // float outside the byte's range has no defined conversion. A byte of 255 at 0.12 gives 30.6,
  // then 31.1, and is stored as 31.
  auto s = [k](std::uint8_t v) {
    float x = std::trunc(static_cast<float>(v) * k + 0.5f);
    return static_cast<std::uint8_t>(std::clamp(x, 0.0f, 255.0f));
  };
  return {s(c.r), s(c.g), s(c.b), s(c.a)};
}

// The contrast is measured against the colour that ends up on screen: the fill over the page
// background, itself laid over white in case it is translucent. When the text fails the limit, a
// tie between the two replacements goes to `strong`.
Colour text_on_fill(Colour text, Colour fill, const Palette& p) {
  const Colour under = blend_over(fill, blend_over(p.bg, kWhite));
  if (contrast_ratio(text, under) >= kMinTextContrast) return text;
  return contrast_ratio(p.strong, under) >= contrast_ratio(p.bg, under) ? p.strong : p.bg;
}

float corner_rule_a(float radius) { return std::trunc(std::clamp(radius, 0.0f, 40.0f)); }

// Rounds where corner_rule_a cuts: a radius of 7.6 gives 8 here and 7 there, and 60 stays 60 here
// but becomes 40 there.
float corner_rule_b(float radius) { return std::min(std::round(std::max(radius, 0.0f)), 255.0f); }

// A call advances the stored value by one step, so call it once per identity and frame; a second
// call would double the speed.
float eased_flag(ImGuiID id, bool condition) {
  ImGuiStorage* st = ImGui::GetStateStorage();
  float target = condition ? 1.0f : 0.0f;
  // The default of -1 lies outside the 0..1 range and so marks an identity without a stored value.
  float* p = st->GetFloatRef(id, -1.0f);
  if (*p < 0.0f) {
    *p = target;  // first sight: no animation
  } else if (*p != target) {
    // At 60 frames a second the step is (1/60) / (1/12) = 0.2, so a full change takes five steps.
    // The min and max below land exactly on the target, which lets the inequality tests end the
    // animation.
    float step = ImGui::GetIO().DeltaTime / kAnimationTime;
    *p = condition ? std::min(1.0f, *p + step) : std::max(0.0f, *p - step);
    if (*p != target) request_repaint();
  }
  // Storage keeps the linear value and the curve is applied to the result alone. A stored 0.5
  // returns 0.875 while the condition holds and 0.125 while it does not.
  float v = *p;
  return condition ? 1.0f - (1.0f - v) * (1.0f - v) * (1.0f - v) : v * v * v;
}

namespace {
// The kit runs on the UI thread; the runner reads the flag between frames.
std::atomic<bool> g_repaint{false};
}  // namespace

void request_repaint() { g_repaint.store(true, std::memory_order_relaxed); }

// Reads and clears in one atomic step, so a request arriving at the same moment is either taken
// now or left for the next call. Several requests before a call count as one. Relaxed order is
// enough because the flag guards no other data.
bool take_repaint_request() { return g_repaint.exchange(false, std::memory_order_relaxed); }

// ---- text --------------------------------------------------------------------

namespace {

struct GlyphRun {
  const ImFont* font;
  const ImFontGlyph* glyph;
  float scale;
};

// Tries the chosen baked font, then another font of the family, then the first font's fallback
// glyph. The scale is always taken from the font that supplied the glyph: at a size of 12, one
// borrowed from a 24 px font is scaled by 0.5. The returned glyph may be null, which callers
// check.
GlyphRun glyph_for(const SizedFont& sf, FontFamily family, char32_t cp) {
  const ImFontGlyph* g = sf.font->FindGlyphNoFallback(static_cast<ImWchar>(cp));
  if (g) return {sf.font, g, sf.size / sf.font->FontSize};
  if (const ImFont* other = font_with_glyph(family, sf.size, cp)) {
    if ((g = other->FindGlyphNoFallback(static_cast<ImWchar>(cp))))
      return {other, g, sf.size / other->FontSize};
  }
  // No baked size has it: it may be in a font of the family, added between
  // frames for the next one.
  if (note_missing_glyph(family, sf.font->FontSize, cp)) request_repaint();
  return {sf.font, sf.font->FallbackGlyph, sf.size / sf.font->FontSize};
}

bool is_blank(unsigned int c) { return c == ' ' || c == '\t'; }

// Walks the glyphs of one line, each from `lookup`; `draw` gets each glyph
// and its pen x. A run of line breaks inside the text is one space (none
// beside a blank): a server's two lines must not run into one word.
template <class Lookup, class Fn>
float walk_line(std::string_view text, float spacing, Lookup&& lookup, Fn&& draw) {
  float x = 0.0f;
  bool first = true;
  // A break is held until the next ordinary character, so breaks at the start or end of the text
  // leave no space: "\na\r\nb\n" is walked as "a b".
  bool after_break = false;
  bool after_blank = false;
  // Spacing goes before a character unless it is the first, so three letters spaced by 1.3 gain
  // 2.6 and no trailing gap widens the measured line.
  const auto put = [&](unsigned int c) {
    if (!first) x += spacing;
    first = false;
    after_blank = is_blank(c);
    GlyphRun run = lookup(static_cast<char32_t>(c));
    if (!run.glyph) return;
    draw(run, x);
    x += run.glyph->AdvanceX * run.scale;
  };
  const char* s = text.data();
  const char* end = s + text.size();
  while (s < end) {
    unsigned int c = 0;
    s += ImTextCharFromUtf8(&c, s, end);
    if (is_line_break(c)) {
      after_break = true;
      continue;
    }
    if (after_break && !first && !after_blank && !is_blank(c)) put(' ');
    after_break = false;
    put(c);
  }
  // The pen position after the last advance is the line's width, which is what line_width returns.
  return x;
}

// The same with the glyphs of the family's atlas fonts.
template <class Fn>
float walk_glyphs(std::string_view text, FontFamily family, float size, float spacing, Fn&& draw) {
  SizedFont sf = font_for(family, size);
  if (!sf.font) return 0.0f;
  return walk_line(text, spacing, [&](char32_t c) { return glyph_for(sf, family, c); }, draw);
}

// Writes one quad, and the six indices and four vertices reserved must match it exactly. The
// texture coordinates refer to the atlas of the glyph's font, so that atlas has to be the draw
// list's current texture. Blanks return before anything is reserved.
void put_glyph(ImDrawList* dl, const GlyphRun& r, ImVec2 origin, float x, ImU32 col) {
  if (!r.glyph->Visible) return;
  const ImFontGlyph* g = r.glyph;
  dl->PrimReserve(6, 4);
  dl->PrimRectUV(ImVec2(origin.x + x + g->X0 * r.scale, origin.y + g->Y0 * r.scale),
                 ImVec2(origin.x + x + g->X1 * r.scale, origin.y + g->Y1 * r.scale), ImVec2(g->U0, g->V0),
                 ImVec2(g->U1, g->V1), col);
}

float text_size_of(const StyledText& t) { return t.size ? *t.size : kit::body_text_size(); }

float line_width(const StyledText& t, std::string_view line) {
  return walk_glyphs(line, t.family, text_size_of(t), t.letter_spacing, [](const GlyphRun&, float) {});
}

void draw_line(ImDrawList* dl, const StyledText& t, std::string_view line, ImVec2 pos, ImU32 col) {
  // The origin is cut to whole pixels, while the pen positions inside the line keep their
  // fractions so that spacing does not drift.
  const ImVec2 origin(std::trunc(pos.x), std::trunc(pos.y));
  walk_glyphs(line, t.family, text_size_of(t), t.letter_spacing,
              [&](const GlyphRun& r, float x) { put_glyph(dl, r, origin, x, col); });
}

ImU32 text_colour(const StyledText& t) { return t.colour ? im_colour(*t.colour) : ImGui::GetColorU32(ImGuiCol_Text); }

}  // namespace

// The height is one text size even when the text holds line breaks, because they are laid out as
// spaces.
ImVec2 styled_text_size(const StyledText& t) { return {line_width(t, t.text), text_size_of(t)}; }

void draw_styled_text(ImDrawList* dl, const StyledText& t, ImVec2 pos) {
  ImU32 col = text_colour(t);
  if ((col & IM_COL32_A_MASK) != 0) draw_line(dl, t, t.text, pos, col);
}

// The returned views point into `t.text`, so `t` must outlive them and stay unchanged. There is at
// least one line, even for an empty text.
std::vector<std::string_view> wrap_styled_text(const StyledText& t, float width) {
  std::vector<std::string_view> lines;
  std::string_view text = t.text;
  float size = text_size_of(t);
  SizedFont sf = font_for(t.family, size);
  if (!sf.font) return {text};
  // `start` is where the current line begins and `brk` the byte after its last space; `w` and
  // `w_at_brk` are the widths from `start` to the current character and to `brk`.
  std::size_t start = 0, brk = 0, i = 0;
  float w = 0.0f, w_at_brk = 0.0f;
  while (i < text.size()) {
    std::size_t at = i;
    unsigned int c = 0;
    i += static_cast<std::size_t>(ImTextCharFromUtf8(&c, text.data() + i, text.data() + text.size()));
    if (is_line_break(c)) {
      lines.push_back(text.substr(start, at - start));
      if (c == '\r' && i < text.size() && text[i] == '\n') ++i;
      // The next line starts after the break, so a text ending in one yields an empty last line:
      // "a\n" gives "a" and "".
      start = brk = i;
      w = w_at_brk = 0.0f;
      continue;
    }
    GlyphRun run = glyph_for(sf, t.family, c);
    float adv = (run.glyph ? run.glyph->AdvanceX * run.scale : 0.0f) + (at > start ? t.letter_spacing : 0.0f);
    // A space never starts a new line by overflowing; it hangs past the edge instead. Requiring
    // `at > start` leaves at least one character on a line, so the loop advances even when the
    // width is smaller than a glyph.
    if (w + adv > width && at > start && c != ' ') {
      // With glyphs 10 wide, no spacing and a width of 45, "ab cd" overflows at "d" with w = 40
      // and w_at_brk = 30. The line "ab " is stored, and "c" carries its width of 10 over to the
      // next line.
      if (brk > start) {  // break after the last space
        lines.push_back(text.substr(start, brk - start));
        start = brk;
        w -= w_at_brk;
      } else {  // a word longer than the line
        // With the same glyphs and a width of 25, "abcd" is cut before "c". The width restarts at
        // zero, and the character that did not fit is added to it below.
        lines.push_back(text.substr(start, at - start));
        start = brk = at;
        w = 0.0f;
      }
      w_at_brk = 0.0f;
    }
    w += adv;
    if (c == ' ') {
      brk = i;
      w_at_brk = w;
    }
  }
  // The rest after the last break has not been stored yet.
  lines.push_back(text.substr(start));
  return lines;
}

// The anchor shifts the box back by its share of the size: a text 40 wide at x = 100 with an
// anchor of 0.5 starts at 80.
void draw_styled_text_at(ImDrawList* dl, const StyledText& t, ImVec2 pos, ImVec2 anchor) {
  ImVec2 sz = styled_text_size(t);
  draw_styled_text(dl, t, ImVec2(pos.x - sz.x * anchor.x, pos.y - sz.y * anchor.y));
}

bool draw_styled_text_in(ImDrawList* dl, const StyledText& t, const ImFont* font, ImVec2 pos, ImVec2 anchor) {
  // One texture for the whole text: a glyph the font lacks is not borrowed
  // from the atlas; the font gets it in a later bake unless no font has it.
  const char* s = t.text.data();
  const char* end = s + t.text.size();
  // The scan goes on after a missing glyph, so that all the missing ones are noted in a single
  // call rather than one per attempt.
  bool whole = true;
  while (s < end) {
    unsigned int c = 0;
    s += ImTextCharFromUtf8(&c, s, end);
    // Breaks are checked as the space that walk_line puts in their place.
    if (is_line_break(c)) c = ' ';
    if (!font->FindGlyphNoFallback(static_cast<ImWchar>(c)) && note_big_text_glyph(t.family, static_cast<char32_t>(c)))
      whole = false;
  }
  if (!whole) return false;
  const ImU32 col = text_colour(t);
  // An invisible text counts as drawn, so the caller has no reason to fall back to another way of
  // drawing it.
  if ((col & IM_COL32_A_MASK) == 0) return true;
  // Placed by the atlas's measure, as the caller laid the text out.
  const ImVec2 sz = styled_text_size(t);
  const ImVec2 origin(std::trunc(pos.x - sz.x * anchor.x), std::trunc(pos.y - sz.y * anchor.y));
  const float scale = text_size_of(t) / font->FontSize;
  // The glyphs' coordinates belong to this font's own atlas; with the previous texture still bound
  // they would pick out unrelated pixels. The pop below restores it for whatever is drawn next.
  dl->PushTextureID(font->ContainerAtlas->TexID);
  walk_line(
      t.text, t.letter_spacing,
      [&](char32_t c) { return GlyphRun{font, font->FindGlyph(static_cast<ImWchar>(c)), scale}; },
      [&](const GlyphRun& r, float x) { put_glyph(dl, r, origin, x, col); });
  dl->PopTextureID();
  return true;
}

StyledText sized_text(std::string text, float size, Colour colour) {
  StyledText t;
  t.text = std::move(text);
  t.size = size;
  t.colour = colour;
  return t;
}

StyledText caption_text(std::string_view text, Colour colour) {
  StyledText t = sized_text(unicode_lower(text), 11.0f, colour);
  t.letter_spacing = 1.3f;
  return t;
}

StyledText glyph_text(std::string text, Colour colour, float size) {
  StyledText t = sized_text(std::move(text), size, colour);
  t.family = FontFamily::Material;
  return t;
}

FontFamily glyph_font_family(std::string_view text) {
  if (text.empty()) return FontFamily::Proportional;
  std::size_t i = 0;
  char32_t cp = next_code_point(text, i);
  // One code point has been read, so any bytes left mean the text is longer than a single
  // character and is treated as ordinary text.
  if (i != text.size()) return FontFamily::Proportional;
  return cp >= 0xE000 && cp <= 0xF8FF ? FontFamily::Material : FontFamily::Proportional;
}

std::string one_line_ellipsized(std::string_view text, std::size_t n) {
  std::string joined;
  std::string piece;
  std::size_t i = 0;
  // Moves the collected word to the result with one space before it unless it is the first. Empty
  // words are skipped, which drops white space at both ends: "  a \n b " becomes "a b".
  auto flush = [&] {
    if (piece.empty()) return;
    if (!joined.empty()) joined += ' ';
    joined += piece;
    piece.clear();
  };
  while (i < text.size()) {
    std::size_t start = i;
    char32_t cp = next_code_point(text, i);
    if (is_unicode_whitespace(cp)) {
      flush();
    } else {
      piece.append(text.substr(start, i - start));
    }
  }
  // The last word may have no white space after it to flush it. Shortening comes afterwards, so
  // the limit applies to the collapsed text.
  flush();
  return ellipsize(joined, n);
}

std::string time_ago_text(std::uint64_t ts, std::uint64_t now, UiLang lang) {
  auto pick = [lang](const char* ru, const char* en) { return std::string(tr(lang, ru, en)); };
  if (ts == 0) return {};
  // Both times are unsigned milliseconds, so a timestamp ahead of the clock is given age zero
  // instead of wrapping to a huge one.
  std::uint64_t age = now >= ts ? now - ts : 0;
  if (age < 45'000) return pick("только что", "just now");
  std::uint64_t n;
  std::string unit;
  if (age < 3'600'000) {
    n = age / 60'000;
    unit = pick("мин назад", "min ago");
  } else if (age < 86'400'000) {
    // Integer division drops the remainder: 5,400,000 ms, an hour and a half, reads as 1 h.
    n = age / 3'600'000;
    unit = pick("ч назад", "h ago");
  } else {
    n = age / 86'400'000;
    unit = pick("дн назад", "d ago");
  }
  return std::to_string(n) + " " + unit;
}

std::string time_ago_text(std::uint64_t ts, UiLang lang) {
  using namespace std::chrono;
  auto since = system_clock::now().time_since_epoch();
  // A clock before the epoch reads as "just now".
  std::uint64_t now = since.count() < 0 ? ts : static_cast<std::uint64_t>(duration_cast<milliseconds>(since).count());
  return time_ago_text(ts, now, lang);
}

// ---- labels ------------------------------------------------------------------

void styled_label(const StyledText& t, bool wrap) {
  // Drawn by the kit: letter spacing and glyphs borrowed from other sizes.
  float size = text_size_of(t);
  std::vector<std::string_view> lines;
  if (wrap) {
    // The wrap width is kept to at least one text size, since the space left can be zero or
    // negative in a narrow window.
    lines = wrap_styled_text(t, std::max(ImGui::GetContentRegionAvail().x, size));
  } else {
    lines.push_back(t.text);
  }
  float w = 0.0f;
  for (std::string_view l : lines) w = std::max(w, line_width(t, l));
  ImRect bb = kit::reserve(ImVec2(w, size * static_cast<float>(lines.size())));
  // Registered without an identity, so it takes no input but becomes the toolkit's last item. This
  // comes before the transparency test, so an invisible label still takes up its space.
  ImGui::ItemAdd(bb, 0);
  ImU32 col = text_colour(t);
  if ((col & IM_COL32_A_MASK) == 0) return;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  for (std::size_t k = 0; k < lines.size(); ++k)
    draw_line(dl, t, lines[k], ImVec2(bb.Min.x, bb.Min.y + size * static_cast<float>(k)), col);
}

// The scale is a field of the shared font object, so it affects everything drawn with that font
// while the scope lives. Nested scopes on one font save each other's scale and must therefore end
// in reverse order.
ScopedTextSize::ScopedTextSize(float size, FontFamily family) {
  const SizedFont sized = font_for(family, size);
  font_ = sized.font ? sized.font : ImGui::GetFont();
  // Saved before the change, because the font may already carry an outer scope's scale. A 16 px
  // font asked for 20 px gets a scale of 1.25.
  saved_scale_ = font_->Scale;
  // The nearest baked size, scaled to the exact one; the toolkit reads the
  // scale when the font is pushed.
  font_->Scale = size / font_->FontSize;
  ImGui::PushFont(font_);
}

ScopedTextSize::~ScopedTextSize() {
  // Restored first: popping re-reads the font below, which may be this one.
  font_->Scale = saved_scale_;
  ImGui::PopFont();
}

float monospace_text_size() { return kit::style_extras().text.monospace; }

void small_label(std::string_view text, Colour colour) { styled_label(sized_text(std::string(text), 13.0f, colour), true); }

void big_digits_label(std::string_view text, Colour colour) {
  StyledText t = sized_text(std::string(text), 92.0f, colour);
  t.family = FontFamily::Monospace;
  t.strong = true;
  styled_label(t);
}

void page_header(Colour title_colour, Colour subtitle_colour, std::string_view title, std::string_view subtitle) {
  StyledText t = sized_text(std::string(title), 28.0f, title_colour);
  t.strong = true;
  styled_label(t);
  if (!subtitle.empty()) styled_label(sized_text(std::string(subtitle), 13.5f, subtitle_colour), true);
  ImGui::Dummy(ImVec2(0, 4));
}

Response tinted_chip(std::string_view text, Colour c) {
  StyledText t = sized_text(std::string(text), 12.0f, c);
  t.strong = true;
  ImVec2 ts = styled_text_size(t);
  const ImVec2 margin(10.0f, 3.0f);
  // The margins count on both sides: a text of 40 by 12 gives a chip of 60 by 18.
  ImRect bb = kit::reserve(ImVec2(ts.x + 2 * margin.x, ts.y + 2 * margin.y));
  Response r = kit::interact(bb, 0, kit::Sense::Hover);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  kit::fill_rect(dl, bb, at_strength(c, 0.12f), 0);
  kit::outline_inside(dl, bb, at_strength(c, 0.45f), 1.0f, 0);
  draw_styled_text(dl, t, bb.Min + margin);
  return r;
}

void row_with_error_note(const std::function<void()>& row, const Palette& p, std::string_view app_message,
                         std::string_view card_message) {
  // A negative item width is measured from the right edge, so this tiny one stretches the row's
  // fields to the full width left. The pop after the row must stay paired with it.
  ImGui::PushItemWidth(-FLT_MIN);
  // Grouping turns the row into a single item, so the note is placed below all of it, however many
  // widgets it holds.
  ImGui::BeginGroup();
  row();
  ImGui::EndGroup();
  ImGui::PopItemWidth();
  // The app's message wins when both are given; with neither, no space is taken for a note.
  std::string_view note = !app_message.empty() ? app_message : card_message;
  if (!note.empty()) styled_label(sized_text(std::string(note), 12.0f, p.bad), true);
}

// ---- toolkit buttons ---------------------------------------------------------

namespace {

StyledText button_text(std::string_view text, float size, Colour colour, bool strong = false,
                       FontFamily family = FontFamily::Proportional) {
  StyledText t = sized_text(std::string(text), size, colour);
  t.strong = strong;
  t.family = family;
  return t;
}

}  // namespace

kit::ButtonLook kit::choice_look(const Palette& p, std::string_view text, bool selected, float size) {
  kit::ButtonLook look;
  // White is just the wish for a selected choice: on a light accent text_on_fill replaces it with
  // a palette colour that reads better.
  look.text = button_text(text, size, selected ? text_on_fill(kWhite, p.accent, p) : p.ink, true);
  look.fill = selected ? p.accent : p.card;
  look.outline = selected ? p.accent : p.line_strong;
  return look;
}

void tab_chip_button(std::uint8_t& current, const Palette& p, std::uint8_t value, std::string_view label,
                     std::size_t count) {
  // Taken before the press is handled, so a tapped chip still shows its old state in this frame
  // and the new one in the next.
  bool on = current == value;
  kit::ButtonLook look;
  look.text = button_text(std::string(label) + " " + std::to_string(count), 13.5f,
                          on ? text_on_fill(kWhite, p.accent, p) : p.ink);
  look.fill = on ? p.accent : Colour{};
  look.outline = on ? p.accent : p.line_strong;
  look.min = {0, 30};
  // The identity comes from the value and not from the visible label, so a count that changes
  // during a press does not break the press.
  if (kit::framed_button(Role("tab " + std::to_string(value)), look).tapped) current = value;
}

Response themed_button(Role role, std::string_view text, const Palette& p) {
  return themed_button(role, text, p, 15.0f, p.ink);
}

Response themed_button(Role role, std::string_view text, const Palette& p, float text_px, Colour text_colour) {
  kit::ButtonLook look;
  look.text = button_text(text, text_px, text_colour);
  look.fill = p.card;
  look.outline = p.line_strong;
  look.rounding = corner_rule_a(p.radius);
  look.min = {0, 44};
  return kit::framed_button(role, look);
}

Response filled_button(Role role, std::string_view text, Colour fill, float radius) {
  kit::ButtonLook look;
  // No palette is passed in, so the one for the toolkit's current mode supplies the replacement
  // text colours.
  look.text = button_text(text, 15.5f, text_on_fill(kWhite, fill, palette_for_mode(ImGui::GetCurrentContext())), true);
  look.fill = fill;
  look.outline = fill;
  look.rounding = corner_rule_a(radius);
  look.min = {0, 44};
  return kit::framed_button(role, look);
}

bool choice_button(Role role, const Palette& p, std::string_view text, bool selected) {
  kit::ButtonLook look = kit::choice_look(p, text, selected, 14.5f);
  look.min = {0, 42};
  return kit::framed_button(role, look).tapped;
}

bool wide_choice_button(Role role, const Palette& p, std::string_view text, bool selected, float width) {
  kit::ButtonLook look = kit::choice_look(p, text, selected, 15.0f);
  look.min = {std::max(width, 64.0f), 44};
  return kit::framed_button(role, look).tapped;
}

bool compact_button(Role role, const Palette& p, std::string_view text) {
  kit::ButtonLook look;
  look.text = button_text(text, 15.0f, p.ink);
  look.fill = p.well;
  look.outline = p.line;
  look.min = {34, 34};
  return kit::framed_button(role, look).tapped;
}

// A label of one icon character is drawn from the icon family, while a longer one such as "Esc"
// uses the proportional family.
Response glyph_button(Role role, std::string_view text, const Palette& p, float width) {
  kit::ButtonLook look;
  look.text = button_text(text, 17.0f, p.strong, false, glyph_font_family(text));
  look.fill = p.card;
  look.outline = p.line;
  look.rounding = corner_rule_a(p.radius);
  // Exactly as wide as asked, whatever the label: rows of keys are laid out
  // by these widths.
  look.place = kit::reserve(ImVec2(width, std::max(42.0f, kit::style_extras().min_control_height)));
  return kit::framed_button(role, look);
}

bool icon_button(Role role, const Palette& p, std::string_view glyph, bool selected, float side) {
  kit::ButtonLook look;
  // The glyph grows with the button: a side of 50 gives a glyph of 22 px.
  look.text = glyph_text(std::string(glyph), selected ? text_on_fill(kWhite, p.accent, p) : p.ink, 0.44f * side);
  look.fill = selected ? p.accent : p.well;
  look.outline = selected ? p.accent : p.line_strong;
  look.min = {side, side};
  return kit::framed_button(role, look).tapped;
}

bool card_icon_button(Role role, const Palette& p, std::string_view glyph, bool on, std::string_view hover_text) {
  kit::ButtonLook look;
  look.text = glyph_text(std::string(glyph), on ? p.accent : p.muted, 19.0f);
  look.fill = on ? at_strength(p.accent, 0.14f) : p.well;
  look.outline = on ? at_strength(p.accent, 0.5f) : p.line;
  look.min = {34, 34};
  look.tooltip = hover_text;
  return kit::framed_button(role, look).tapped;
}

bool mini_icon_button(Role role, const Palette& p, std::string_view glyph, std::string_view hover_text, bool enabled) {
  kit::ButtonLook look;
  look.text = glyph_text(std::string(glyph), p.muted, 16.0f);
  look.fill = p.well;
  look.outline = p.line;
  look.min = {30, 30};
  look.tooltip = hover_text;
  look.enabled = enabled;
  return kit::framed_button(role, look).tapped;
}

Response overlay_glyph_button(Role role, const OverlayPlacement& place, std::string_view glyph, bool active,
                              std::string_view hover_text, float left) {
  kit::ButtonLook look;
  look.text = glyph_text(std::string(glyph), active ? place.active : place.glyph, 21.0f);
  look.fill = place.fill;
  look.outline = active ? place.active : place.outline;
  look.tooltip = hover_text;
  // Set in screen coordinates without kit::reserve, unlike the fixed place in glyph_button. With
  // left 20, top 10 and side 40 the square ends at (60, 50).
  look.place = ImRect(left, place.top, left + place.side, place.top + place.side);
  return kit::framed_button(role, look);
}

Response toggle_switch(Role role, bool& value, const Palette& p) {
  ImRect bb = kit::reserve(ImVec2(52, 28));
  Response r = kit::interact(bb, role.id(), kit::Sense::Click);
  // The value flips before the easing below reads it, so the knob starts moving in the same frame
  // as the tap. `changed` is set here, for this function is what changes the value.
  if (r.tapped) {
    value = !value;
    r.changed = true;
  }
  float t = eased_flag(r.id, value);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  float rb = corner_rule_b(p.radius);
  // Fill and outline follow the value at once; the eased flag moves the knob alone.
  kit::fill_rect(dl, bb, value ? p.accent : p.well, rb);
  kit::outline_inside(dl, bb, value ? p.accent : p.line_strong, 1.0f, 0);
  // Blends between the two rest positions, both 4 px from an edge for a 20 px knob. With the
  // switch at x = 100 the knob starts at 104 when off and 128 when on, and passes 116 at t = 0.5.
  float x = (1.0f - t) * (bb.Min.x + 4.0f) + t * (bb.Max.x - 24.0f);
  ImRect knob(x, bb.Min.y + 4.0f, x + 20.0f, bb.Min.y + 24.0f);
  kit::fill_rect(dl, knob, kWhite, rb);
  return r;
}

}  // namespace vtl
