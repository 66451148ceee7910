#pragma once
// The clock face's texts: the local time as the face reads it, the time
// text, weekday names, the date line, fitting the time to the face's width,
// and the info pill of the face's corner.
#include <imgui.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "config/deck_config.hpp"
#include "i18n/tr.hpp"
#include "theme/colour.hpp"
#include "theme/fonts.hpp"

namespace vtl {

struct ClockTime {
  std::uint32_t hour = 0, minute = 0, second = 0;
  std::uint32_t weekday = 0;  // 0 = Sunday
  std::uint32_t day = 0, month = 0, year = 0;
  bool operator==(const ClockTime&) const = default;
};

// The broken-down local time, or nothing when the conversion failed.
using LocalTimeSource = std::function<std::optional<std::tm>()>;
// The system clock in the local time zone.
std::optional<std::tm> system_local_time();
// All zero when the source gives nothing (or there is no source: the system).
ClockTime read_clock_time(const LocalTimeSource& source);

// Zero-padded to at least two digits.
std::string two_digits(std::uint32_t v);

// "вс".."сб" (Russian), "нд".."сб" (Ukrainian), "sun".."sat" otherwise;
// weekdays above 6 count as 6.
std::string_view weekday_short_name(UiLang lang, std::uint32_t weekday);

// "09:05", "09:05:07", "12:30 am", "01:15 pm".
std::string clock_time_text(const ClockTime& t, bool seconds, bool h24);

enum class DateForm {
  Full,       // weekday, day.month.year, battery after " · " (grid, digital)
  Short,      // weekday, day.month, battery after " " (analog)
  NoBattery,  // weekday, day.month.year (minimal)
};
// The face's date line; empty when there is nothing to show.
std::string clock_date_line(const ClockCfg& clock, const ClockTime& t, UiLang lang, DateForm form, bool has_battery,
                            std::uint8_t battery_level);

// Every character a time text can hold (either hour mode, with or without
// seconds), and every character a date line can hold in `lang` (weekday
// names, digits, separators, battery level): what big clock text is baked
// with. Ascending, each once.
const std::u32string& clock_time_glyphs();
const std::u32string& clock_date_glyphs(UiLang lang);

// The size, from max(start, 10), at which width_at(size) fits max_width:
// shrinks by the overshoot (× 0.98) down to 10, at most 16 measurements.
float fit_text_size(const std::function<float(float size)>& width_at, float start, float max_width);

// The pill's text for `room` px: whole characters dropped from the end with
// "…" appended until it fits; empty when nothing fits or room is 0.
std::string pill_text(std::string_view text, float room, const std::function<float(std::string_view)>& width_of);

// The three colours a face paints with.
struct FaceColours {
  Colour accent, top, bottom;
  bool operator==(const FaceColours&) const = default;
};

// Draws one 22 px high pill with its top-left corner at (x, y): the glyph
// and the text shortened to the width; returns the pill's width.
float draw_info_pill(ImDrawList* dl, std::string_view glyph, std::string_view text, const FaceColours& face,
                     Colour text_colour, float x, float y, float max_width, FontFamily family, float size);

}  // namespace vtl
