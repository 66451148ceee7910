/*
 * Draws the clock face into a rectangle of an ImGui draw list. Live values such as battery,
 * headset, notifications and media are first gathered into one input struct. The draw call then
 * clips to the rectangle, resolves the colours and runs one of four face painters. The visualizer,
 * the media box and the badges follow in that order, so later ones cover earlier ones. Movement
 * comes from the time in the inputs, and the painters carry no state of their own from one frame
 * to the next.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "clock/clock_face.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/deck_app.hpp"
#include "app/top_bar.hpp"
#include "app/transition.hpp"
#include "clock/clock_colours.hpp"
#include "viz/viz_painter.hpp"
#include "theme/big_text.hpp"
#include "theme/style.hpp"
#include "theme/texture_id.hpp"
#include "theme/widgets.hpp"
#include "util/text.hpp"
#include "viz/viz_anchor.hpp"

namespace vtl {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Only tests for blankness: text that passes is returned with its outer spaces still on it.
std::optional<std::string> not_blank(const std::string& s) {
  if (is_blank(s)) return std::nullopt;
  return s;
}

StyledText face_text(std::string text, float size, Colour colour, FontFamily family) {
  StyledText t = sized_text(std::move(text), size, colour);
  t.family = family;
  return t;
}

// Measures through face_text, as the drawing does, so both use the same font and size. The colour
// has no effect on the width.
float text_width(const std::string& text, float size, FontFamily family) {
  return styled_text_size(face_text(text, size, Colour{}, family)).x;
}

// Gives fit_text_size a way to measure this very text at a size it chooses, so the width limit is
// checked with the font that will draw it.
float fitted_size(const std::string& text, FontFamily family, float start, float max_width) {
  return fit_text_size([&](float size) { return text_width(text, size, family); }, start, max_width);
}

// Draws with the named point of the text box at (x, y). Text above the
// atlas's largest size comes from a font baked at its size for `glyphs`
// (the text's own characters when none are given), once that is ready.
void draw_face_text(ImDrawList* dl, const StyledText& t, ImVec2 pos, ImVec2 anchor, std::u32string_view glyphs = {}) {
  const float size = t.size.value_or(0.0f);
  if (needs_big_text(t.family, size)) {
    // The set is kept in a named string because the view passed below points into it and must stay
    // valid during the call.
    const std::u32string own = glyphs.empty() ? glyph_set(t.text) : std::u32string();
    const ImFont* big = big_text_font(t.family, size, glyphs.empty() ? std::u32string_view(own) : glyphs);
    // While the big font is not ready, the text falls through to the atlas font, so it is still
    // drawn in this frame.
    if (big && draw_styled_text_in(dl, t, big, pos, anchor)) return;
  }
  draw_styled_text_at(dl, t, pos, anchor);
}

void text_at(ImDrawList* dl, const std::string& text, float size, Colour colour, FontFamily family, ImVec2 pos,
             ImVec2 anchor, std::u32string_view glyphs = {}) {
  // An empty caption or date line ends here, so the painters can pass them on without a check.
  if (text.empty()) return;
  draw_face_text(dl, face_text(text, size, colour, family), pos, anchor, glyphs);
}

void fill(ImDrawList* dl, ImVec2 a, ImVec2 b, Colour c) { dl->AddRectFilled(a, b, im_colour(c)); }

struct Aligned {
  float x;
  float ax;  // 0 left, 0.5 centre, 1 right
};

// Returns both the x and the matching anchor, so the text grows away from its margin. With a right
// edge at 800 and margin 26, "right" gives x 774 and anchor 1. Unknown names fall to the left.
Aligned align_by_position(const std::string& position, const ImRect& r, float margin) {
  const float cx = (r.Min.x + r.Max.x) * 0.5f;
  if (position == "right") return {r.Max.x - margin, 1.0f};
  if (position == "center") return {cx, 0.5f};
  return {r.Min.x + margin, 0.0f};
}

float font_factor(const ClockCfg& clock) { return std::clamp(clock.font_scale, 0.5f, 2.0f); }

std::string trimmed_caption(const ClockCfg& clock) { return std::string(trim(clock.caption)); }

// The rows below the time hang off the fitted size, not the face height: at size 100 the bar
// starts 46 below the time's centre, the date is centred 58 below it and the caption 72 below it.
void draw_grid_face(ImDrawList* dl, const ImRect& r, const Palette& p, const ClockCfg& clock,
                    const ClockFaceInputs& in, const ClockTime& now, const FaceColours& fc) {
  const float W = r.GetWidth(), H = r.GetHeight();
  const ImVec2 C = r.GetCenter();
  const float t = in.time;
  fill(dl, r.Min, r.Max, fc.bottom);
  const ThemeCfg theme = current_theme();
  if (theme.grid) {
    const GridLook g = grid_look(H, theme);
    const Colour line = at_alpha(fc.accent, g.alpha);
    // Starts one step in, so no line falls on the face's own edge. The loop relies on grid_look
    // giving a step of at least 16; a step of zero would never end it.
    for (float x = r.Min.x + g.step; x < r.Max.x; x += g.step) fill(dl, ImVec2(x, r.Min.y), ImVec2(x + 1, r.Max.y), line);
    for (float y = r.Min.y + g.step; y < r.Max.y; y += g.step) fill(dl, ImVec2(r.Min.x, y), ImVec2(r.Max.x, y + 1), line);
  }
  // The floor keeps the drift and the pulse moving forward when the configured speed is zero or
  // negative.
  const float speed = std::max(clock.speed, 0.05f);
  if (clock.animate && clock.anim == "drift") {
    const float phase = speed * t * 0.18f;
    // Only the fraction of the phase counts, so the line jumps back to the left edge after each
    // crossing. At speed 1 and time 12.5 the phase is 2.25, and the line stands a quarter of the
    // way across.
    const float x = r.Min.x + W * (phase - std::floor(phase));
    fill(dl, ImVec2(x - 1, r.Min.y), ImVec2(x + 1, r.Max.y), at_alpha(fc.accent, 26));
  }
  const std::string time = clock_time_text(now, clock.seconds, clock.h24);
  const FontFamily family = clock.font == "mono" ? FontFamily::Monospace : FontFamily::Proportional;
  // The 52 taken from the width is the 26 margin used below, once for each side.
  const float size = fitted_size(time, family, 0.44f * H * font_factor(clock), W - 52.0f);
  const Aligned a = align_by_position(clock.position, r, 26.0f);
  const float y = C.y - 0.04f * H;
  text_at(dl, time, size, p.strong, family, ImVec2(a.x, y), ImVec2(a.ax, 0.5f), clock_time_glyphs());

  const float bar = accent_bar_length(text_width(time, size, family), W);
  // Shifts the bar by the same anchor as the text: a right-aligned bar 100 long at x 774 starts at
  // 674, a centred one lies half on each side.
  const float bar_left = a.x - bar * a.ax;
  // The sine swings the strength between 0.3 and 1; the other animations leave the bar at full
  // strength.
  const float pulse = clock.animate && clock.anim == "pulse"
                          ? std::clamp(0.65f + 0.35f * std::sin(speed * t), 0.0f, 1.0f)
                          : 1.0f;
  fill(dl, ImVec2(bar_left, y + 0.46f * size), ImVec2(bar_left + bar, y + 0.46f * size + 4), at_strength(fc.accent, pulse));

  const std::string date = clock_date_line(clock, now, in.lang, DateForm::Full, in.has_battery, in.battery_level);
  text_at(dl, date, std::clamp(0.036f * H, 11.0f, 18.0f), p.muted, FontFamily::Monospace,
          ImVec2(a.x, y + 0.58f * size), ImVec2(a.ax, 0.5f), clock_date_glyphs(in.lang));
  text_at(dl, trimmed_caption(clock), std::clamp(0.032f * H, 10.0f, 16.0f), p.faint, FontFamily::Proportional,
          ImVec2(a.x, y + 0.72f * size), ImVec2(a.ax, 0.5f));
  // The line along the bottom grows with the seconds: half the width at second 30, and nothing at
  // second 0.
  fill(dl, ImVec2(r.Min.x, r.Max.y - 2), ImVec2(r.Min.x + W * static_cast<float>(now.second) / 60.0f, r.Max.y),
       at_strength(fc.accent, 0.7f));
}

void draw_digital_face(ImDrawList* dl, const ImRect& r, const Palette& p, const ClockCfg& clock,
                       const ClockFaceInputs& in, const ClockTime& now, const FaceColours& fc) {
  const float W = r.GetWidth(), H = r.GetHeight();
  const ImVec2 C = r.GetCenter();
  fill(dl, r.Min, r.Max, fc.bottom);
  int glow = 2;
  if (clock.animate && clock.anim != "off")
    glow = static_cast<int>(std::trunc(4.0f * (0.5f + 0.5f * std::sin(in.time * clock.speed * 0.5f))));
  const ImU32 glow_colour = im_colour(at_alpha(fc.accent, static_cast<std::uint8_t>(std::clamp(glow, 0, 4))));
  const float rr = 0.055f * H;
  // The discs overlap, so the middle gets six layers of the faint colour and the outer ring one.
  // That makes the glow fade outwards without a gradient.
  for (int k = 6; k >= 1; --k) dl->AddCircleFilled(C, rr * static_cast<float>(k), glow_colour);

  const std::string time = clock_time_text(now, clock.seconds, clock.h24);
  const FontFamily family = clock.font == "wide" ? FontFamily::Proportional : FontFamily::Monospace;
  const float fs = font_factor(clock);
  const float size = fitted_size(time, family, 0.24f * H * fs, W - 48.0f);
  const Aligned a = align_by_position(clock.position, r, 24.0f);
  // The time is passed with a fixed glyph set, so the characters asked of a big font do not change
  // as the digits do.
  text_at(dl, time, size, p.strong, family, ImVec2(a.x, C.y - 0.04f * H), ImVec2(a.ax, 0.5f), clock_time_glyphs());
  const std::string date = clock_date_line(clock, now, in.lang, DateForm::Full, in.has_battery, in.battery_level);
  // The font factor is capped at 1.4 here, so the date stops growing while the time may go on up
  // to 2.
  text_at(dl, date, 0.038f * H * std::min(fs, 1.4f), p.muted, FontFamily::Proportional, ImVec2(a.x, C.y + 0.16f * H),
          ImVec2(a.ax, 0.5f), clock_date_glyphs(in.lang));
  text_at(dl, trimmed_caption(clock), 0.036f * H, fc.accent, FontFamily::Proportional, ImVec2(C.x, r.Max.y - 30),
          ImVec2(0.5f, 0.5f));
  fill(dl, ImVec2(r.Min.x, r.Max.y - 3), ImVec2(r.Min.x + W * static_cast<float>(now.second) / 60.0f, r.Max.y),
       fc.accent);
}

// Turns a fraction of a full turn into a unit vector, clockwise from twelve: 0 gives (0, -1),
// which is up because y grows downwards, and 0.25 gives (1, 0).
ImVec2 direction(float fraction) {
  const float a = 2.0f * kPi * fraction - kPi / 2.0f;
  return ImVec2(std::cos(a), std::sin(a));
}

// The difference is taken in float, so it may be negative: 200 towards 100 at 0.25 gives 175. With
// k outside 0 to 1 the result could leave the byte range.
Colour mix_channel_wise(Colour a, Colour b, float k) {
  auto m = [k](std::uint8_t x, std::uint8_t y) {
    return static_cast<std::uint8_t>(std::lround(static_cast<float>(x) + (static_cast<float>(y) - x) * k));
  };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

void draw_analog_face(ImDrawList* dl, const ImRect& r, const Palette& p, const ClockCfg& clock,
                      const ClockFaceInputs& in, const ClockTime& now, const FaceColours& fc) {
  const float W = r.GetWidth(), H = r.GetHeight();
  const ImVec2 C = r.GetCenter();
  fill(dl, r.Min, r.Max, fc.top);
  // The font scale sizes the dial here, within the height cap. A face of 480 by 272 gives a radius
  // of 108.8 at scale 1; at 1.6 it would be 174.1 and is held to 125.1.
  const float R = std::min(std::min(0.4f * H, 0.3f * W) * std::clamp(clock.font_scale, 0.6f, 1.6f), 0.46f * H);
  dl->AddCircle(C, R + 8, im_colour(p.line), 0, 1.0f);
  dl->AddCircleFilled(C, R, im_colour(mix_channel_wise(p.well, fc.accent, 0.06f)));
  for (int i = 0; i < 60; ++i) {
    const ImVec2 d = direction(static_cast<float>(i) / 60.0f);
    // Every fifth mark is an hour: longer, thicker and in a stronger colour. Both kinds end on the
    // rim and differ in how far they reach inwards.
    if (i % 5 == 0)
      dl->AddLine(C + d * (R - 16), C + d * R, im_colour(p.muted), 2.0f);
    else
      dl->AddLine(C + d * (R - 8), C + d * R, im_colour(p.faint), 1.0f);
  }
  // Each hand begins a tenth of the radius behind the centre, which gives it a short tail.
  auto hand = [&](float f, float k, float width, Colour c) {
    const ImVec2 d = direction(f);
    dl->AddLine(C - d * (0.1f * R), C + d * (k * R), im_colour(c), width);
  };
  // The minutes move the hour hand between its marks: at 15:30 the fraction is 3.5 / 12, halfway
  // from three to four.
  hand((static_cast<float>(now.hour % 12) + static_cast<float>(now.minute) / 60.0f) / 12.0f, 0.52f, 6, p.strong);
  hand((static_cast<float>(now.minute) + static_cast<float>(now.second) / 60.0f) / 60.0f, 0.76f, 4, p.ink);
  if (clock.seconds) hand(static_cast<float>(now.second) / 60.0f, 0.88f, 2, fc.accent);
  // Drawn after the hands so that it covers the point where they cross.
  dl->AddCircleFilled(C, 5, im_colour(fc.accent));
  const std::string date = clock_date_line(clock, now, in.lang, DateForm::Short, in.has_battery, in.battery_level);
  text_at(dl, date, 0.1f * R, p.muted, FontFamily::Monospace, ImVec2(C.x, C.y + 0.45f * R), ImVec2(0.5f, 0.5f),
          clock_date_glyphs(in.lang));
  text_at(dl, trimmed_caption(clock), 0.04f * H, p.faint, FontFamily::Proportional, ImVec2(C.x, r.Max.y - 24),
          ImVec2(0.5f, 0.5f));
}

// Only the time follows the configured position. The date and the caption stay centred at fixed
// parts of the face height, whatever size the time is fitted to.
void draw_minimal_face(ImDrawList* dl, const ImRect& r, const Palette& p, const ClockCfg& clock,
                       const ClockFaceInputs& in, const ClockTime& now, const FaceColours& fc) {
  const float W = r.GetWidth(), H = r.GetHeight();
  const ImVec2 C = r.GetCenter();
  fill(dl, r.Min, r.Max, fc.bottom);
  const std::string time = clock_time_text(now, clock.seconds, clock.h24);
  const FontFamily family = clock.font == "mono" ? FontFamily::Monospace : FontFamily::Proportional;
  const float size = fitted_size(time, family, 0.34f * H * font_factor(clock), W - 48.0f);
  const Aligned a = align_by_position(clock.position, r, 24.0f);
  text_at(dl, time, size, p.strong, family, ImVec2(a.x, C.y), ImVec2(a.ax, 0.5f), clock_time_glyphs());
  // This form leaves the battery out, so false and 0 are passed in place of the real inputs.
  const std::string date = clock_date_line(clock, now, in.lang, DateForm::NoBattery, false, 0);
  text_at(dl, date, 0.04f * H, fc.accent, FontFamily::Proportional, ImVec2(C.x, C.y + 0.24f * H), ImVec2(0.5f, 0.5f),
          clock_date_glyphs(in.lang));
  text_at(dl, trimmed_caption(clock), 0.035f * H, p.faint, FontFamily::Proportional, ImVec2(C.x, C.y + 0.32f * H),
          ImVec2(0.5f, 0.5f));
}

void draw_media_box(ImDrawList* dl, const ImRect& r, const Palette& p, const ClockCfg& clock,
                    const ClockFaceInputs& in) {
  const MediaBoxLayout m = media_box_layout(clock, in, r.GetWidth());
  if (!m.shown) return;
  // The size comes from the layout before anything is drawn, so the box can be placed and clamped
  // as a whole.
  const ImRect box = place_on_face(r, m.size, clock.media_place, clock.media_offset_x, clock.media_offset_y);
  const float o = m.opacity;
  const float S = m.cover_side;
  float column = box.Min.x;
  if (m.cover) {
    const ImRect sq(box.Min, box.Min + ImVec2(S, S));
    if (in.cover_texture) {
      dl->AddImage(*in.cover_texture, sq.Min, sq.Max, ImVec2(0, 0), ImVec2(1, 1), im_colour(at_strength(kWhite, o)));
    } else {
      // Without a texture the cover keeps its square, filled and marked with a glyph, so the title
      // does not shift when a picture arrives.
      fill(dl, sq.Min, sq.Max, at_strength(p.well, o));
      draw_face_text(dl, glyph_text(glyph_utf8(0xE019), at_strength(p.faint, o), 0.3f * S), sq.GetCenter(),
                     ImVec2(0.5f, 0.5f));
    }
    dl->AddRect(sq.Min + ImVec2(0.5f, 0.5f), sq.Max - ImVec2(0.5f, 0.5f), im_colour(at_strength(p.line_strong, o)), 0,
                0, 1.0f);
    column = box.Min.x + S + 10;
  }
  // The artist is drawn only below a title, so a cover without a title ends here.
  if (!m.title) return;
  float x = column;
  // The floor keeps the room positive; a negative value could not be converted to the character
  // count below.
  float room = std::max(box.Max.x - x, 24.0f);
  const bool artist = in.media_artist.has_value();
  // Centres the text block by its height, 42 with an artist and 18 without. A box 52 high with an
  // artist leaves a gap of 5 above.
  const float gap = std::max((box.GetHeight() - (artist ? 42.0f : 18.0f)) / 2.0f, 2.0f);
  const float y = box.Min.y + gap;
  if (in.playing) {
    dl->AddCircleFilled(ImVec2(x + 3, y + 9), 3, im_colour(at_strength(p.accent, o)));
    x += 12;
    // The dot has moved the text 12 to the right, so the room must be worked out again before the
    // text is cut.
    room = std::max(box.Max.x - x, 24.0f);
  }
  // Cuts by an assumed average width of 7.6 per character, not by measuring: a room of 200 allows
  // 26. The title is present here because the layout sets its flag only then.
  text_at(dl, ellipsize(*in.media_title, static_cast<std::size_t>(std::floor(room / 7.6f))), 15,
          at_strength(p.strong, o), FontFamily::Proportional, ImVec2(x, y), ImVec2(0, 0));
  if (artist)
    text_at(dl, ellipsize(*in.media_artist, static_cast<std::size_t>(std::floor(room / 6.0f))), 12,
            at_strength(p.muted, o), FontFamily::Proportional, ImVec2(x, y + 21), ImVec2(0, 0));
}

// Lays the badges out from left to right, with x moving past each one drawn. A badge that is off
// or has no data takes no space, so the next moves up to its place.
void draw_badges(ImDrawList* dl, const ImRect& r, const Palette& p, const ClockCfg& clock, const ClockFaceInputs& in,
                 const FaceColours& fc) {
  const std::optional<std::string> icon = resolve_icon(clock.icon);
  if (!icon && !clock.show_headset && !clock.show_notifications) return;
  // One text colour serves both pills, chosen from the brightness of the face's bottom colour.
  const Colour text = pill_text_colour(fc.bottom, p);
  float x = r.Min.x + 12;
  const float y = r.Min.y + 10;
  if (icon) {
    const ImRect box(ImVec2(x, y - 2), ImVec2(x + 26, y + 24));
    fill(dl, box.Min, box.Max, at_alpha(fc.bottom, 210));
    dl->AddRect(box.Min + ImVec2(0.5f, 0.5f), box.Max - ImVec2(0.5f, 0.5f), im_colour(at_strength(fc.accent, 0.55f)),
                0, 0, 1.0f);
    draw_styled_text_at(dl, glyph_text(*icon, fc.accent, 17), box.GetCenter(), ImVec2(0.5f, 0.5f));
    x += 32;
  }
  if (clock.show_headset && in.headset_name) {
    const float max_w = std::max(0.5f * std::max(r.GetWidth() - 60.0f, 80.0f), 64.0f);
    const std::string label = std::to_string(in.headset_level) + "% · " + *in.headset_name;
    // The value returned by the pill is added to x with a gap of 6, which places the next badge.
    x += draw_info_pill(dl, glyph_utf8(0xE310), label, fc, text, x, y, max_w, FontFamily::Monospace, 10.5f) + 6;
  }
  if (clock.show_notifications && in.unread_count > 0) {
    const std::string label = in.notification_text ? std::to_string(in.unread_count) + " · " + *in.notification_text
                                                    : std::to_string(in.unread_count);
    // The last pill may use what is left up to a margin of 12, but asks for at least 40; anything
    // beyond the face is clipped.
    draw_info_pill(dl, glyph_utf8(0xE7F5), label, fc, text, x, y, std::max(r.Max.x - 12 - x, 40.0f),
                   FontFamily::Monospace, 10.5f);
  }
}

}  // namespace

ClockFaceInputs clock_face_inputs(const DeckApp& app, UiLang lang, float time) {
  ClockFaceInputs in;
  in.time = time;
  in.lang = lang;
  if (!app.notes.live.empty()) {
    // The back of the live list is taken as the newest note. Its summary is preferred, and the
    // app's name stands in when that is blank.
    const Notification& newest = app.notes.live.back();
    in.notification_text = not_blank(newest.summary);
    if (!in.notification_text) in.notification_text = not_blank(newest.app);
  }
  // The count is kept apart from the live list, so there can be unread notes with no text to show;
  // the badge then carries the number alone.
  in.unread_count = app.notes.unread_count;
  if (app.sys.headset_battery) {
    in.headset_name = app.sys.headset_battery->name;
    in.headset_level = app.sys.headset_battery->percent;
  }
  in.has_battery = app.sys.battery.has_value();
  // A missing battery gives level 0, so has_battery must be checked to tell it from an empty one.
  in.battery_level = app.sys.battery.value_or(0);
  const std::optional<MediaState>& media = app.media.media;
  // The cover the media poll already uploads; without one the face shows
  // the music glyph in its place.
  const std::optional<ImTextureID> cover =
      app.media.art_texture ? std::optional(texture_id(app.media.art_texture)) : std::nullopt;
  // A title or a cover is enough. If neither is there, the media fields stay unset and the media
  // box is not drawn.
  if (app.config.clock.show_media && media && media->available && (!is_blank(media->title) || cover)) {
    in.media_title = not_blank(media->title);
    in.media_artist = not_blank(media->artist);
    in.cover_texture = cover;
    in.playing = ascii_eq_ignore_case(media->status, "playing");
  }
  return in;
}

FaceColours face_colours(const ClockCfg& clock, const Palette& p) {
  // The order matters: mono wins over following the theme, and the clock's own colours count only
  // when both are off.
  if (clock.mono) return {p.ink, p.bg, p.bg};
  if (clock.follow_theme) return {p.accent, p.bg2, p.bg};
  auto pick = [](const std::string& text, Colour fallback) {
    // Each colour falls back by itself, so one that cannot be parsed does not discard the other
    // two.
    return parse_css_colour(trim(text)).value_or(fallback);
  };
  return {pick(clock.accent, p.accent), pick(clock.bg_top, p.bg2), pick(clock.bg_bottom, p.bg)};
}

FaceStyle face_style(const std::string& style) {
  if (style == "analog") return FaceStyle::Analog;
  if (style == "digital") return FaceStyle::Digital;
  if (style == "minimal") return FaceStyle::Minimal;
  return FaceStyle::Grid;
}

GridLook grid_look(float face_height, const ThemeCfg& theme) {
  GridLook g;
  // A face 272 high uses the theme's step as it is; at 544 a step of 24 becomes 48. The floor of
  // 16 keeps the lines apart and the drawing loop moving.
  g.step = std::max(face_height / 272.0f * theme.grid_step, 16.0f);
  // Clamped before the cast, so the value fits a byte: a grid alpha of 10 gives 26, and 30 is held
  // to 60.
  g.alpha = static_cast<std::uint8_t>(std::trunc(std::clamp(theme.grid_alpha * 2.6f, 8.0f, 60.0f)));
  return g;
}

float accent_bar_length(float time_text_width, float face_width) {
  // On a face narrower than 100 the upper limit falls below 32, an order of bounds that std::clamp
  // does not allow.
  return clamp_or_centre(0.28f * time_text_width, 32.0f, 0.32f * face_width);
}

ImRect place_on_face(const ImRect& face, ImVec2 size, std::string_view anchor, float offset_x, float offset_y) {
  const auto [ax, ay] = anchor_fraction(anchor);
  const float W = face.GetWidth(), H = face.GetHeight();
  const float m = std::clamp(0.03f * W, 10.0f, 26.0f);
  // The anchor fraction shares out the free space between the margins. On a face 800 wide the
  // margin is 24, so a box 200 wide at fraction 1 starts at 576 and ends at 776, before the
  // offset.
  float x = face.Min.x + m + ax * std::max(0.0f, W - 2 * m - size.x) + offset_x;
  float y = face.Min.y + m + ay * std::max(0.0f, H - 2 * m - size.y) + offset_y;
  // Keeps the box 2 inside the face whatever the offset. If the box is too large, the upper limit
  // is raised to the lower one, which pins it to the left and keeps the clamp valid.
  x = std::clamp(x, face.Min.x + 2, std::max(face.Max.x - size.x - 2, face.Min.x + 2));
  y = std::clamp(y, face.Min.y + 2, std::max(face.Max.y - size.y - 2, face.Min.y + 2));
  return ImRect(ImVec2(x, y), ImVec2(x + size.x, y + size.y));
}

ImVec2 face_viz_size(const ImRect& face, const VizCfg& viz) {
  const float W = face.GetWidth(), H = face.GetHeight();
  const bool circular = viz.style == "circular";
  const ImVec2 cap = circular ? ImVec2(0.72f * W, 0.72f * H) : ImVec2(0.62f * W, 0.5f * H);
  const float w0 = std::clamp<float>(viz.width, 40, 1000);
  const float h0 = std::clamp<float>(viz.height, 6, 240);
  float w1, h1;
  // Written as a negated comparison so that NaN is caught too. Without a usable face size the
  // configured size is taken instead of the face's share.
  if (!(W > 0) || !(H > 0) || !std::isfinite(W) || !std::isfinite(H)) {
    w1 = std::max(w0, 8.0f);
    h1 = h0;
  } else {
    w1 = std::min(std::max(std::min(w0, cap.x), 8.0f), cap.x);
    h1 = std::min(h0, std::max(cap.y, 4.0f));
  }
  // Raising both limits to at least 60 keeps the bounds of the clamps below in order on a very
  // small face.
  const float cx = std::max(cap.x, 60.0f), cy = std::max(cap.y, 60.0f);
  float w = std::clamp(w1, 60.0f, cx);
  float h = std::clamp(h1, 6.0f, cy);
  // A circle needs a square: the longer side is taken, then held to both limits. On a face of 800
  // by 400, a configured 300 by 100 becomes 288 by 288.
  if (circular) w = h = std::min({std::max(w, h), cx, cy});
  return ImVec2(w, h);
}

MediaBoxLayout media_box_layout(const ClockCfg& clock, const ClockFaceInputs& in, float face_width) {
  MediaBoxLayout m;
  // Returns the layout untouched, and the drawing code takes its unset shown flag as nothing to
  // draw.
  if (!clock.show_media || (!in.media_title && !in.cover_texture)) return m;
  m.title = in.media_title.has_value() && clock.media_title;
  m.cover = clock.media_cover;
  if (!m.title && !m.cover) return m;
  m.shown = true;
  const float S = std::clamp<float>(clock.media_size, 40, 220);
  m.cover_side = S;
  m.opacity = static_cast<float>(std::clamp<int>(clock.media_opacity, 20, 100)) / 100.0f;
  float w = S;
  if (m.title) {
    // The title gets 2.6 covers of width but at most half the face. With size 100 on a face 800
    // wide that is 260, and a cover with its gap of 10 makes 370.
    w = std::min(2.6f * S, 0.5f * face_width);
    if (m.cover)
      w += S + 10;
    else
      w = std::max(w, 80.0f);
  }
  // Without a cover the height is a fixed 52, since the cover side then only affects the width.
  m.size = ImVec2(w, m.cover ? S : 52.0f);
  return m;
}

Colour pill_text_colour(Colour face_bottom, const Palette& p) {
  // Weights the channels by how bright they look to the eye, green most, so a pure green face
  // (about 150) counts as light and a pure blue one (about 29) as dark.
  const float lum = 0.299f * face_bottom.r + 0.587f * face_bottom.g + 0.114f * face_bottom.b;
  return lum < 128.0f ? kWhite : p.strong;
}

// Reads the time once and passes it on, so all parts of the face show the same moment. The other
// overload draws any time it is given.
void draw_clock_face(ImDrawList* dl, const ImRect& rect, const DeckApp& app, const Palette& p, const ClockCfg& clock,
                     const ClockFaceInputs& in) {
  draw_clock_face(dl, rect, app, p, clock, in, read_clock_time(app.services.local_time));
}

void draw_clock_face(ImDrawList* dl, const ImRect& rect, const DeckApp& app, const Palette& p, const ClockCfg& clock,
                     const ClockFaceInputs& in, const ClockTime& now) {
  // The clip is intersected with the one already set, and it must be popped at the end or it would
  // cut whatever is drawn next.
  dl->PushClipRect(rect.Min, rect.Max, true);
  const FaceColours fc = face_colours(clock, p);
  switch (face_style(clock.style)) {
    case FaceStyle::Grid: draw_grid_face(dl, rect, p, clock, in, now, fc); break;
    case FaceStyle::Digital: draw_digital_face(dl, rect, p, clock, in, now, fc); break;
    case FaceStyle::Analog: draw_analog_face(dl, rect, p, clock, in, now, fc); break;
    case FaceStyle::Minimal: draw_minimal_face(dl, rect, p, clock, in, now, fc); break;
  }
  // The visualizer's settings come from the app's config, not from the clock passed in, so they
  // are the same for every clock drawn.
  const VizCfg& viz = app.config.viz;
  if (viz.enabled && viz.clock) {
    const ImRect box = place_on_face(rect, face_viz_size(rect, viz), viz.anchor, viz.offset_x, viz.offset_y);
    paint_visualizer(dl, app, p.line, p.accent, box);
  }
  draw_media_box(dl, rect, p, clock, in);
  draw_badges(dl, rect, p, clock, in, fc);
  dl->PopClipRect();
}

}  // namespace vtl
