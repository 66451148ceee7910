/*
 * Checks how the clock turns a time and its settings into text, and how that text is made to fit,
 * without drawing anything. The time and date tests run tables over one fixed day and vary the
 * settings around it. The glyph sets are tied to those formats: a character that a format gains
 * must also appear in the set, or big text would be baked without it. The fitting tests pass in
 * their own width measures, so their numbers depend on no font.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "clock/clock_texts.hpp"

namespace vtl {
namespace {

// Monday 16.12.2024 is fixed and the time varies. Unlike std::tm, ClockTime counts months from 1
// and holds the full year.
ClockTime at(std::uint32_t h, std::uint32_t m, std::uint32_t s = 0) {
  ClockTime t;
  t.hour = h;
  t.minute = m;
  t.second = s;
  t.weekday = 1;
  t.day = 16;
  t.month = 12;
  t.year = 2024;
  return t;
}

// In the twelve-hour form hours 0 and 12 both read 12, and 13 becomes 01 with its leading zero
// kept.
TEST(ClockTimeText, TwentyFourAndTwelveHours) {
  struct Case {
    ClockTime t;
    bool seconds, h24;
    const char* text;
  } cases[] = {
      {at(9, 5, 7), false, true, "09:05"},     {at(9, 5, 7), true, true, "09:05:07"},
      {at(13, 5), false, true, "13:05"},       {at(0, 0), false, false, "12:00 am"},
      {at(0, 30), false, false, "12:30 am"},   {at(12, 0), false, false, "12:00 pm"},
      {at(13, 5), false, false, "01:05 pm"},   {at(23, 59, 59), true, false, "11:59:59 pm"},
      {ClockTime{}, false, true, "00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(clock_time_text(c.t, c.seconds, c.h24), c.text) << c.text;
}

// An index past 6 is held at 6, Saturday, and does not wrap round: 7 gives "sat", not "sun". Pack
// uses the English names.
TEST(WeekdayShortName, PerLanguageAndClampedIndex) {
  EXPECT_EQ(weekday_short_name(UiLang::Russian, 0), "вс");
  EXPECT_EQ(weekday_short_name(UiLang::Ukrainian, 0), "нд");
  EXPECT_EQ(weekday_short_name(UiLang::English, 0), "sun");
  EXPECT_EQ(weekday_short_name(UiLang::Pack, 1), "mon");
  EXPECT_EQ(weekday_short_name(UiLang::Russian, 6), "сб");
  EXPECT_EQ(weekday_short_name(UiLang::English, 7), "sat");
  EXPECT_EQ(weekday_short_name(UiLang::Ukrainian, 4000000000u), "сб");
}

TEST(ClockDateLine, PerFaceForm) {
  ClockCfg c;
  const ClockTime t = at(10, 0);
  struct Case {
    bool date, weekday, battery, has_battery;
    DateForm form;
    UiLang lang;
    const char* line;
  } cases[] = {
      {true, true, true, true, DateForm::Full, UiLang::Russian, "пн 16.12.2024 · 87%"},
      {true, true, true, true, DateForm::Short, UiLang::English, "mon 16.12 87%"},
      {true, true, true, true, DateForm::NoBattery, UiLang::English, "mon 16.12.2024"},
      {false, true, true, true, DateForm::Full, UiLang::English, "87%"},
      {true, false, true, false, DateForm::Full, UiLang::English, "16.12.2024"},
      {false, true, false, true, DateForm::Short, UiLang::English, ""},
      {false, false, true, true, DateForm::NoBattery, UiLang::English, ""},
  };
  // The battery needs both its setting and a known level. The full form sets it off with a dot,
  // the short one drops the year and uses a plain space; a part that is left out takes its
  // separator with it.
  for (const Case& k : cases) {
    c.date = k.date;
    c.weekday = k.weekday;
    c.battery = k.battery;
    EXPECT_EQ(clock_date_line(c, t, k.lang, k.form, k.has_battery, 87), k.line) << k.line;
  }
}

// What big clock text is baked with: exactly the characters the time and
// date formats can produce.
TEST(ClockGlyphs, FromTheTimeAndDateFormats) {
  EXPECT_EQ(clock_time_glyphs(), U" 0123456789:amp");
  struct Case {
    UiLang lang;
    std::u32string letters;
  } cases[] = {
      {UiLang::English, U"adefhimnorstuw"},
      {UiLang::Pack, U"adefhimnorstuw"},
      {UiLang::Russian, U"бвнпрстч"},
      {UiLang::Ukrainian, U"бвднпрстч"},
  };
  for (const Case& c : cases) {
    // The result is in code point order. The middle dot sorts after the ASCII letters but before
    // the Cyrillic ones, so the expected string is sorted and not written out per language.
    std::u32string want = U" %.0123456789" + c.letters + U"\u00B7";
    std::sort(want.begin(), want.end());
    EXPECT_EQ(clock_date_glyphs(c.lang), want) << static_cast<int>(c.lang);
  }
}

TEST(FitTextSize, FloorStartAndLayoutLimit) {
  std::vector<float> sizes;
  // Each measurer logs the sizes it is asked for in the shared sizes, which is how the test counts
  // layouts; it has to be cleared between cases.
  auto width = [&](float per_px) {
    return [&sizes, per_px](float size) {
      sizes.push_back(size);
      return size * per_px;
    };
  };
  // Fits at once; a start under 10 is raised first.
  EXPECT_EQ(fit_text_size(width(1), 4, 100), 10.0f);
  EXPECT_EQ(sizes, std::vector<float>{10.0f});
  sizes.clear();
  // Shrinks by the overshoot in one step.
  const float s = fit_text_size(width(2), 100, 100);
  // 100 px measures 200 wide, so the exact fit would be 100 × 100 / 200 = 50; the answer lies just
  // below it and fits at the second layout.
  EXPECT_FLOAT_EQ(s, 49.0f);
  EXPECT_EQ(sizes.size(), 2u);
  sizes.clear();
  // Never below 10, even when that does not fit.
  EXPECT_EQ(fit_text_size(width(100), 50, 100), 10.0f);
  sizes.clear();
  // A measurer that always overshoots a little stops after 16 layouts.
  fit_text_size([&](float size) {
    sizes.push_back(size);
    return 1000.0f + size;
  }, 400, 999);
  EXPECT_EQ(sizes.size(), 16u);
}

TEST(PillText, ShortensByWholeCharacters) {
  // Ten px per character, "…" counting as one.
  auto width = [](std::string_view s) {
    float n = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so "привет" is 12
    // bytes but 60 px.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n * 10.0f;
  };
  EXPECT_EQ(pill_text("abc", 30, width), "abc");
  EXPECT_EQ(pill_text("abcdef", 30, width), "ab…");
  EXPECT_EQ(pill_text("привет", 40, width), "при…");
  EXPECT_EQ(pill_text("ab", 15, width), "");  // one character and "…" do not fit
  EXPECT_EQ(pill_text("abc", 0, width), "");
  EXPECT_EQ(pill_text("", 30, width), "");
}

}  // namespace
}  // namespace vtl
