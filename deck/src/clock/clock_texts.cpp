/*
 * Turns the local time into the texts of a clock face and fits them to the room available. The
 * time is first reduced to plain numbers, from which the time and date builders make their
 * strings. The glyph sets come from running those same builders over many values, so a change of
 * format carries over to them. Fitting and shortening measure through a callback and need no font
 * themselves; draw_info_pill supplies one and does the drawing.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "clock/clock_texts.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "clock/clock_colours.hpp"
#include "theme/big_text.hpp"
#include "theme/style.hpp"
#include "theme/widgets.hpp"

namespace vtl {

// Pads but does not cut: 7 gives "07" and 123 stays "123".
std::string two_digits(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u", v);
  return buf;
}

// localtime_r fills the caller's own struct, not a buffer shared with other callers.
std::optional<std::tm> system_local_time() {
  const std::time_t now = std::time(nullptr);
  std::tm out{};
  if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &out)) return std::nullopt;
  return out;
}

// A source that is set but yields nothing is not replaced by the system time; the result is then a
// default ClockTime.
ClockTime read_clock_time(const LocalTimeSource& source) {
  const std::optional<std::tm> tm = source ? source() : system_local_time();
  if (!tm) return {};
  // Negative fields become 0, since the cast would otherwise wrap them to huge numbers.
  auto u = [](int v) { return static_cast<std::uint32_t>(std::max(v, 0)); };
  return {u(tm->tm_hour), u(tm->tm_min), u(tm->tm_sec), u(tm->tm_wday), u(tm->tm_mday), u(tm->tm_mon + 1),
          u(tm->tm_year + 1900)};
}

// Counts from Sunday as 0, like std::tm; numbers above 6 give Saturday. Languages other than
// Russian and Ukrainian get the English names.
std::string_view weekday_short_name(UiLang lang, std::uint32_t weekday) {
  static constexpr std::array<std::string_view, 7> ru{"вс", "пн", "вт", "ср", "чт", "пт", "сб"};
  static constexpr std::array<std::string_view, 7> uk{"нд", "пн", "вт", "ср", "чт", "пт", "сб"};
  static constexpr std::array<std::string_view, 7> en{"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
  const std::size_t i = std::min<std::uint32_t>(weekday, 6);
  if (lang == UiLang::Russian) return ru[i];
  if (lang == UiLang::Ukrainian) return uk[i];
  return en[i];
}

std::string clock_time_text(const ClockTime& t, bool seconds, bool h24) {
  // On the 12-hour clock 0 and 12 both show as 12, and 13 shows as 1. The suffix below goes by the
  // 24-hour value, so 00:05 reads "12:05 am".
  const std::uint32_t hour = h24 ? t.hour : (t.hour % 12 == 0 ? 12 : t.hour % 12);
  // Appended piece by piece: GCC 12 warns wrongly about chained + here.
  std::string text = two_digits(hour);
  text += ':';
  text += two_digits(t.minute);
  if (seconds) {
    text += ':';
    text += two_digits(t.second);
  }
  if (!h24) text += t.hour < 12 ? " am" : " pm";
  return text;
}

// The full form reads "mon 05.01.1970 · 80%", the short one "mon 05.01 80%". The weekday appears
// only together with the date, and a battery level on its own gets no separator.
std::string clock_date_line(const ClockCfg& clock, const ClockTime& t, UiLang lang, DateForm form, bool has_battery,
                            std::uint8_t battery_level) {
  std::string line;
  if (clock.date) {
    if (clock.weekday) {
      line += weekday_short_name(lang, t.weekday);
      line += ' ';
    }
    line += two_digits(t.day);
    line += '.';
    line += two_digits(t.month);
    if (form != DateForm::Short) {
      line += '.';
      line += std::to_string(t.year);
    }
  }
  if (form != DateForm::NoBattery && clock.battery && has_battery) {
    if (!line.empty()) line += form == DateForm::Short ? " " : " · ";
    line += std::to_string(battery_level) + "%";
  }
  return line;
}

// Built once, on the first call. The minute doubles as the second, so 5760 texts are enough to
// cover every digit.
const std::u32string& clock_time_glyphs() {
  static const std::u32string glyphs = [] {
    std::string all;
    for (std::uint32_t h = 0; h < 24; ++h)
      for (std::uint32_t m = 0; m < 60; ++m)
        for (bool seconds : {false, true})
          for (bool h24 : {false, true}) all += clock_time_text(ClockTime{h, m, m}, seconds, h24);
    return glyph_set(all);
  }();
  return glyphs;
}

const std::u32string& clock_date_glyphs(UiLang lang) {
  // One set per language, filled on first use and kept until the program ends. Filling takes no
  // lock, so calls must not overlap on several threads.
  static std::array<std::u32string, 4> by_lang;
  std::u32string& glyphs = by_lang[std::min<std::size_t>(static_cast<std::size_t>(lang), by_lang.size() - 1)];
  if (!glyphs.empty()) return glyphs;
  ClockCfg every;
  every.date = every.weekday = every.battery = true;
  std::string all;
  // Every weekday; every digit in each place of the day, month, year and
  // battery level.
  for (std::uint32_t weekday = 0; weekday < 7; ++weekday)
    for (std::uint32_t v = 0; v < 100; ++v)
      for (DateForm form : {DateForm::Full, DateForm::Short, DateForm::NoBattery}) {
        const ClockTime t{0, 0, 0, weekday, v % 32, v % 13, 1970 + v};
        all += clock_date_line(every, t, lang, form, true, static_cast<std::uint8_t>(v));
      }
  glyphs = glyph_set(all);
  return glyphs;
}

// Scales by the overshoot and measures again, because width does not grow exactly with size; the
// 0.98 leaves a small margin. A width of 400 at size 100 with 200 allowed leads to 49. It stops at
// size 10 or after 16 measurements, so the result can still be too wide.
float fit_text_size(const std::function<float(float size)>& width_at, float start, float max_width) {
  float size = std::max(start, 10.0f);
  for (int layouts = 1;; ++layouts) {
    const float w = width_at(size);
    if (w <= max_width || size <= 10.0f || layouts >= 16) return size;
    size = std::max(size * (max_width / w) * 0.98f, 10.0f);
  }
}

// Shortens from the end until text and ellipsis fit together, stepping back over UTF-8
// continuation bytes so no character is split. If not even one character fits with the ellipsis,
// the result is empty.
std::string pill_text(std::string_view text, float room, const std::function<float(std::string_view)>& width_of) {
  if (room <= 0.0f) return {};
  if (width_of(text) <= room) return std::string(text);
  std::string_view rest = text;
  while (!rest.empty()) {
    // Drop one whole UTF-8 character from the end.
    std::size_t cut = rest.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(rest[cut]) & 0xC0) == 0x80) --cut;
    rest = rest.substr(0, cut);
    if (rest.empty()) break;
    std::string candidate = std::string(rest) + "…";
    if (width_of(candidate) <= room) return candidate;
  }
  return {};
}

// Returns the width drawn. The box is at least 40 px wide even when max_width is less, and then
// shows the glyph alone.
float draw_info_pill(ImDrawList* dl, std::string_view glyph, std::string_view text, const FaceColours& face,
                     Colour text_colour, float x, float y, float max_width, FontFamily family, float size) {
  auto styled = [&](std::string_view s) {
    StyledText t = sized_text(std::string(s), size, text_colour);
    t.family = family;
    return t;
  };
  // The text starts 30 px in, which leaves 6 px at the right when it fills the room: with 200 px
  // allowed it gets 164, and the box is capped at 200.
  const float room = std::max(max_width - 36.0f, 0.0f);
  const std::string shown = pill_text(text, room, [&](std::string_view s) { return styled_text_size(styled(s)).x; });
  const StyledText label = styled(shown);
  const float text_w = shown.empty() ? 0.0f : styled_text_size(label).x;
  const float width = std::min(text_w + 40.0f, std::max(max_width, 40.0f));
  const ImRect box(ImVec2(x, y), ImVec2(x + width, y + 22.0f));
  dl->AddRectFilled(box.Min, box.Max, im_colour(at_alpha(face.bottom, 210)));
  dl->AddRect(box.Min + ImVec2(0.5f, 0.5f), box.Max - ImVec2(0.5f, 0.5f), im_colour(at_alpha(face.accent, 96)), 0, 0,
              1.0f);
  StyledText g = glyph_text(std::string(glyph), face.accent, 14.0f);
  draw_styled_text_at(dl, g, ImVec2(x + 10.0f, y + 11.0f), ImVec2(0.0f, 0.5f));
  if (!shown.empty()) draw_styled_text_at(dl, label, ImVec2(x + 30.0f, y + 11.0f), ImVec2(0.0f, 0.5f));
  return width;
}

}  // namespace vtl
