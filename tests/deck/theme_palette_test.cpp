/*
 * Checks how a palette is read from theme CSS and how installing a theme replaces the process-wide
 * slots. parse_palette starts from a base palette and overrides the colours that the text names:
 * plain names in dark mode, names with a light- prefix in light mode. A colour that is missing or
 * unreadable keeps its base value, so an expected palette can be built from the default with one
 * field changed. install_theme sets what current_theme and palette_for_mode return afterwards.
 */
#include <gtest/gtest.h>

#include "support/colour_print.hpp"
#include "config/deck_config.hpp"
#include "theme/css.hpp"
#include "theme/packs.hpp"
#include "theme/palette.hpp"

namespace vtl {
namespace {

Palette dark(std::string_view css) { return parse_palette(css, default_dark_palette(), false); }
Palette light(std::string_view css) { return parse_palette(css, default_light_palette(), true); }

TEST(DefaultPalettes, StoredBytesOfTheTranslucentColours) {
  // The bytes are stored already multiplied by alpha: 24, 33, 44 (#18212c) at alpha 240 gives 24 *
  // 240 / 255 = 22.6 for red, stored as 23.
  EXPECT_EQ(default_dark_palette().card, (Colour{23, 31, 41, 240}));
  EXPECT_EQ(default_dark_palette().accent_soft, (Colour{18, 23, 30, 30}));
  EXPECT_EQ(default_dark_palette().shadow, (Colour{0, 0, 0, 110}));
  EXPECT_EQ(default_light_palette().accent_soft, (Colour{6, 11, 17, 26}));
  EXPECT_EQ(default_light_palette().shadow, (Colour{0, 0, 0, 30}));
  EXPECT_TRUE(default_dark_palette().dark);
  EXPECT_FALSE(default_light_palette().dark);
}

TEST(ParsePalette, EmptyOrForeignTextGivesTheDefaults) {
  for (const char* css : {"", "body { color: red }", "not css at all \x01\xff"}) {
    EXPECT_EQ(dark(css), default_dark_palette()) << css;
    EXPECT_EQ(light(css), default_light_palette()) << css;
  }
}

TEST(ParsePalette, EachModeReadsItsOwnVariables) {
  const char* css = ":root { --bg: #000000; }";
  Palette want = default_dark_palette();
  want.bg = rgb(0, 0, 0);
  EXPECT_EQ(dark(css), want);
  EXPECT_EQ(light(css), default_light_palette());

  Palette l = light(":root { --light-accent: #ff0000; --ink: #123456; }");
  EXPECT_EQ(l.accent, rgb(255, 0, 0));
  EXPECT_EQ(l.good, rgb(255, 0, 0));
  EXPECT_EQ(l.ink, default_light_palette().ink);
}

TEST(ParsePalette, AccentAlsoSetsGoodUnlessGoodIsGiven) {
  EXPECT_EQ(dark("--accent: #ff0000;").good, rgb(255, 0, 0));
  // Both orders are tried because a plain top-to-bottom pass would let a later --accent overwrite
  // --good.
  for (const char* css : {"--accent: #ff0000; --good: #00ff00;", "--good: #00ff00; --accent: #ff0000;"}) {
    Palette p = dark(css);
    EXPECT_EQ(p.accent, rgb(255, 0, 0)) << css;
    EXPECT_EQ(p.good, rgb(0, 255, 0)) << css;
  }
}

TEST(ParsePalette, AccentSoftTakesTheStoredBytesAtAlpha40) {
  EXPECT_EQ(dark("--accent-soft: #ffffff;").accent_soft, (Colour{40, 40, 40, 40}));
  // #ffffff80 is stored as 128 in each channel after its own alpha; 128 * 40 / 255 = 20.1 gives
  // 20, while the alpha becomes 40 whatever the input had.
  EXPECT_EQ(dark("--accent-soft: #ffffff80;").accent_soft, (Colour{20, 20, 20, 40}));
}

TEST(ParsePalette, NonColourVariablesAndValuesAreIgnored) {
  Palette base = default_dark_palette();
  // The base radius 6 and the sheet's 8 both differ from the expected 0, so neither keeping nor
  // reading a radius would pass.
  base.radius = 6;
  Palette p = parse_palette("--radius: 8; --shadow: #ff0000; --ink: nonsense; --muted: #12;", base, false);
  Palette want = default_dark_palette();
  EXPECT_EQ(p, want);  // radius forced to 0, shadow kept, bad colours skipped
}

TEST(ParsePalette, EveryVariableReachesItsField) {
  // accent is left out because it also changes good, which would break the single-field comparison
  // below.
  const std::pair<const char*, Colour Palette::*> fields[] = {
      {"bg", &Palette::bg},       {"bg2", &Palette::bg2},     {"card", &Palette::card},
      {"well", &Palette::well},   {"ink", &Palette::ink},     {"strong", &Palette::strong},
      {"muted", &Palette::muted}, {"faint", &Palette::faint}, {"line", &Palette::line},
      {"line-strong", &Palette::line_strong},                 {"good", &Palette::good},
      {"warn", &Palette::warn},   {"bad", &Palette::bad},
  };
  for (auto [name, field] : fields) {
    std::string css;
    set_css_var(css, std::string("light-") + name, "#010203");
    Palette want = default_light_palette();
    want.*field = rgb(1, 2, 3);
    EXPECT_EQ(light(css), want) << name;
  }
}

TEST(ParsePalette, BuiltinPacksSetEveryPaletteColourTheyName) {
  for (const auto& pack : builtin_theme_packs()) {
    Palette d = dark(pack.css);
    EXPECT_EQ(colour_hex(d.bg), *read_css_var(pack.css, "bg")) << pack.id;
    EXPECT_EQ(colour_hex(d.good), *read_css_var(pack.css, "accent")) << pack.id;
    EXPECT_EQ(d.warn, default_dark_palette().warn) << pack.id;
    EXPECT_EQ(d.accent_soft.a, 40) << pack.id;
    Palette l = light(pack.css);
    EXPECT_EQ(colour_hex(l.line_strong), *read_css_var(pack.css, "light-line-strong")) << pack.id;
    // The packs name no --light-accent-soft, so the light base shows through; in the dark palette
    // good follows accent because they name no --good either.
    EXPECT_EQ(l.accent_soft, default_light_palette().accent_soft) << pack.id;
  }
}

}  // namespace
}  // namespace vtl

namespace vtl {
namespace {

TEST(ThemeSlots, DefaultsBeforeTheFirstInstall) {
  // The slots are process-wide: look at them in a fresh process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The threadsafe style runs the test binary again for the child, so installs made by earlier
  // tests are not seen there. The child reports through its exit code, 0 when all three values are
  // still the defaults.
  EXPECT_EXIT(
      {
        bool fresh = current_theme() == default_theme_cfg() && palette_for_mode(true) == default_dark_palette() &&
                     palette_for_mode(false) == default_light_palette();
        std::exit(fresh ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(ThemeSlots, InstallReplacesPalettesAndTheme) {
  ThemeCfg theme;
  theme.css = ":root { --bg: #000000; --light-accent: #ff0000; --radius: 8; }";
  theme.density = 1.5f;
  install_theme(theme);
  EXPECT_EQ(current_theme(), theme);
  EXPECT_EQ(palette_for_mode(true).bg, rgb(0, 0, 0));
  EXPECT_EQ(palette_for_mode(true).radius, 0);
  EXPECT_EQ(palette_for_mode(false).good, rgb(255, 0, 0));
  EXPECT_FALSE(palette_for_mode(false).dark);

  // Puts the default theme back for later tests. The dark palette is then not
  // default_dark_palette() itself: the Grid sheet names --accent-soft, which gets alpha 40, while
  // the untouched default has 30.
  install_theme(default_theme_cfg());
  EXPECT_EQ(current_theme(), default_theme_cfg());
  EXPECT_EQ(palette_for_mode(true), parse_palette(default_theme_cfg().css, default_dark_palette(), false));
}

}  // namespace
}  // namespace vtl
