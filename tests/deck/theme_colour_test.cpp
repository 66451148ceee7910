/*
 * Checks the theme's colour conversions, from straight RGBA bytes to premultiplied ones, from CSS
 * text to a colour, and from a colour back to hex text. The parser's expected values are
 * themselves premultiplied, some of them built with colour_from_rgba, so a rounding error there
 * can also show up as parsing failures.
 */
#include <gtest/gtest.h>

#include "support/colour_print.hpp"
#include "theme/colour.hpp"

namespace vtl {
namespace {

TEST(ColourFromRgba, PremultipliesRoundingHalvesUp) {
  // Zero alpha wipes the colour and full alpha leaves it as it was; the loop below skips both
  // ends, so these two lines cover them.
  EXPECT_EQ(colour_from_rgba(10, 20, 30, 0), (Colour{0, 0, 0, 0}));
  EXPECT_EQ(colour_from_rgba(10, 20, 30, 255), (Colour{10, 20, 30, 255}));
  EXPECT_EQ(colour_from_rgba(255, 0, 0, 128), (Colour{128, 0, 0, 128}));
  EXPECT_EQ(colour_from_rgba(0x18, 0x21, 0x2c, 240), (Colour{23, 31, 41, 240}));
  EXPECT_EQ(colour_from_rgba(0x3b, 0x6e, 0xa5, 26), (Colour{6, 11, 17, 26}));
  // Exhaustive against the exact rational: round(c * a / 255), halves up.
  for (int c = 0; c < 256; ++c)
    for (int a = 1; a < 255; ++a) {
      // Adding half the divisor before the truncating division rounds in integers: c = 59, a = 26
      // gives (3068 + 255) / 510 = 6.
      int expect = (2 * c * a + 255) / 510;
      ASSERT_EQ(colour_from_rgba(uint8_t(c), 0, 0, uint8_t(a)).r, expect) << c << " " << a;
    }
}

// An empty want means the parser must refuse the text, which differs from a transparent colour.
struct ColourCase {
  const char* text;
  std::optional<Colour> want;
};

TEST(ParseCssColour, Notations) {
  // A short digit is doubled, so a becomes 0xaa = 170. A fractional alpha is turned into a byte
  // before premultiplying: 0.1 × 255 = 25.5 rounds to 26.
  const ColourCase cases[] = {
      {"#abc", Colour{170, 187, 204, 255}},
      {"#abcd", colour_from_rgba(170, 187, 204, 221)},
      {"#A6C8FF", Colour{166, 200, 255, 255}},
      {"  #A6C8FF ;; ", Colour{166, 200, 255, 255}},
      {"#ff000080", Colour{128, 0, 0, 128}},
      {"#+a+b+c", Colour{10, 11, 12, 255}},  // a pair is an unsigned number: '+' allowed
      {"#12345", std::nullopt},
      {"#1234567", std::nullopt},
      {"#12345g", std::nullopt},
      {"#+ab", std::nullopt},            // single digits must be digits
      {"#-1-2-3", std::nullopt},
      {"#\xc3\xa9\xc3\xa9\xc3\xa9", std::nullopt},  // 7 bytes, not ASCII
      {"#", std::nullopt},
      {"", std::nullopt},
      {"red", std::nullopt},
      {"rgb(255, 0, 0)", Colour{255, 0, 0, 255}},
      {"rgb(255 0 0 / 50%)", Colour{128, 0, 0, 128}},
      {"rgba(255,0,0,0.5)", Colour{128, 0, 0, 128}},
      {"rgb(50%, 100%, 0%)", Colour{128, 255, 0, 255}},
      {"rgb(300, -5, 12.4)", Colour{255, 0, 12, 255}},
      {"rgb(12.5, 13.5, 1e2)", Colour{13, 14, 100, 255}},  // halves away from zero
      {"hsl(120, 50%, 50%)", Colour{120, 128, 128, 255}},  // the word is not looked at
      {"(1 2 3)", Colour{1, 2, 3, 255}},
      {"rgb(1, 2, 3, 2)", Colour{1, 2, 3, 255}},         // alpha clamped to 1
      {"rgb(200, 100, 50, 0)", Colour{0, 0, 0, 0}},
      {"rgb(1, 2, 3, 0.1, junk)", colour_from_rgba(1, 2, 3, 26)},  // pieces after the 4th ignored
      {"rgb(inf, NaN, -Infinity)", Colour{255, 0, 0, 255}},
      {"rgb(1e40, .5, 5.)", Colour{255, 1, 5, 255}},
      {"rgb(1, 2)", std::nullopt},
      {"rgb(1, 2, 3, x)", std::nullopt},
      {"rgb(1,2,3", Colour{1, 2, 3, 255}},
      {"rgb(0x10, 1, 2)", std::nullopt},
      {"rgb(1e, 1, 2)", std::nullopt},
      {"rgb(., 1, 2)", std::nullopt},
      {"rgb(nan(1), 1, 2)", std::nullopt},
      {"rgb(%, 1, 2)", std::nullopt},
      {"rgb(1 2 3) trailing", Colour{1, 2, 3, 255}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_css_colour(c.text), c.want) << c.text;
}

TEST(ColourHex, WritesStoredBytesLowercase) {
  // Alpha is left out and nothing is divided back, so half-transparent red, stored as 128, prints
  // as 80 and not ff.
  EXPECT_EQ(colour_hex(Colour{0xa6, 0xc8, 0xff, 255}), "#a6c8ff");
  EXPECT_EQ(colour_hex(Colour{128, 0, 0, 128}), "#800000");
}

}  // namespace
}  // namespace vtl
