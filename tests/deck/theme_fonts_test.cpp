/*
 * Checks the theme's fonts in two stages: the definitions, which hold font bytes and a fallback
 * order per family, and the atlas baked from them. The definition tests need no ImGui context; the
 * fallback one feeds build_font_definitions with small files from a temporary directory. The atlas
 * tests ask font_for for a baked font and inspect its glyphs and size, mostly through a fixture
 * that gives each test a new headless context. The last test installs the fonts itself so it can
 * follow when update_fonts reports a rebuild.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/imgui_headless.hpp"
#include "support/temp_env.hpp"
#include "theme/fonts.hpp"

namespace vtl {
namespace {

using Keys = std::vector<std::string>;

TEST(FontDefinitions, EmbeddedFontsAreRealFontFilesInKeyOrder) {
  auto fonts = embedded_fonts();
  ASSERT_EQ(fonts.size(), 4u);
  Keys keys;
  for (const auto& f : fonts) {
    keys.emplace_back(f.key);
    // Fatal on purpose: the memcmp calls below read four bytes and need a buffer at least that
    // long.
    ASSERT_GT(f.bytes.size(), 1000u) << f.key;
    // TrueType or CFF-flavoured OpenType header.
    bool ttf = std::memcmp(f.bytes.data(), "\x00\x01\x00\x00", 4) == 0;
    bool otf = std::memcmp(f.bytes.data(), "OTTO", 4) == 0;
    EXPECT_TRUE(ttf || otf) << f.key;
    // The digest taken at build time keys cached atlases in place of the bytes.
    EXPECT_EQ(f.digest, sha256({reinterpret_cast<const char*>(f.bytes.data()), f.bytes.size()})) << f.key;
  }
  // Comparing whole lists pins the order as well as the set, so adding or moving an embedded font
  // means changing this list and the count above.
  EXPECT_EQ(keys, (Keys{"archivo", "material", "jetbrains", "noto-emoji"}));
}

TEST(FontDefinitions, FamiliesFollowTheFallbackOrderForEachSetOfSystemFonts) {
  test::TempDir dir;
  auto sans = dir.path() / "Sans.ttf";
  auto mono = dir.path() / "Mono.ttf";
  auto missing = dir.path() / "missing.ttf";
  test::write_file(sans, "sans-bytes");
  test::write_file(mono, "mono-bytes");
  const std::string d(kToolkitDefaultFontKey);

  struct Case {
    const char* name;
    SystemFontPaths paths;
    Keys proportional, monospace;
    // Null means that system-sans must be absent; otherwise the exact content expected under that
    // key.
    const char* sans_bytes;
  };
  // In the last row the sans list also names the mono file, so getting "sans-bytes" shows that the
  // missing path is skipped and the search stops at the first hit. The system fonts come last in
  // both text families, whichever kind was found.
  const Case cases[] = {
      {"none present", {{missing}, {missing}}, {"archivo", "noto-emoji", d}, {"jetbrains", "noto-emoji", d}, nullptr},
      {"only mono",
       {{missing}, {missing, mono}},
       {"archivo", "noto-emoji", d, "system-mono"},
       {"jetbrains", "noto-emoji", d, "system-mono"},
       nullptr},
      {"both, first readable path wins",
       {{missing, sans, mono}, {mono}},
       {"archivo", "noto-emoji", d, "system-sans", "system-mono"},
       {"jetbrains", "noto-emoji", d, "system-sans", "system-mono"},
       "sans-bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontDefinitions defs = build_font_definitions(c.paths);
    EXPECT_EQ(defs.proportional, c.proportional);
    EXPECT_EQ(defs.monospace, c.monospace);
    EXPECT_EQ(defs.material, (Keys{"material", "archivo"}));
    const FontData* s = defs.find("system-sans");
    EXPECT_EQ(s != nullptr, c.sans_bytes != nullptr);
    // A failed EXPECT_EQ does not end the test, so both pointers are tested again before use.
    if (s && c.sans_bytes) {
      EXPECT_EQ(std::string(s->bytes.begin(), s->bytes.end()), c.sans_bytes);
    }
    bool has_mono = std::find(c.monospace.begin(), c.monospace.end(), "system-mono") != c.monospace.end();
    EXPECT_EQ(defs.find("system-mono") != nullptr, has_mono);
  }
}

class FontAtlasTest : public ::testing::Test {
 protected:
  test::ImGuiHeadless ui{test::ImGuiHeadless::ThemedFonts{}};
};

TEST_F(FontAtlasTest, EveryIconCodePointIsInTheBakedIconFamily) {
  ASSERT_FALSE(icon_codepoints().empty());
  for (float size : baked_sizes(FontFamily::Material, 1.0f)) {
    ImFont* font = font_for(FontFamily::Material, size).font;
    ASSERT_NE(font, nullptr);
    for (char32_t cp : icon_codepoints()) {
      // A plain FindGlyph would return the fallback glyph for a missing character and hide the
      // gap.
      const ImFontGlyph* g = font->FindGlyphNoFallback(static_cast<ImWchar>(cp));
      ASSERT_NE(g, nullptr) << std::hex << "U+" << static_cast<unsigned>(cp) << " at " << size;
      // A glyph can exist and still have no pixels, as a space does, which would show as an empty
      // icon.
      EXPECT_TRUE(g->Visible) << std::hex << static_cast<unsigned>(cp);
    }
    // Text inside the icon family falls back to the proportional font.
    EXPECT_NE(font->FindGlyphNoFallback('A'), nullptr);
  }
}

TEST_F(FontAtlasTest, TextFamiliesCoverCyrillicAndDrawEmojiFromTheEmojiFont) {
  for (FontFamily f : {FontFamily::Proportional, FontFamily::Monospace}) {
    ImFont* font = font_for(f, 16.0f).font;
    ASSERT_NE(font, nullptr);
    EXPECT_NE(font->FindGlyphNoFallback(U'Ж'), nullptr);
    EXPECT_NE(font->FindGlyphNoFallback(U'ї'), nullptr);
    // This needs a 32-bit ImWchar; in 16 bits the code point would be cut to U+F600.
    EXPECT_NE(font->FindGlyphNoFallback(0x1F600), nullptr);  // grinning face, above U+FFFF
    EXPECT_NE(font->FindGlyphNoFallback(0x2605), nullptr);   // black star
  }
}

TEST_F(FontAtlasTest, FontForPicksTheSmallestBakedSizeNotBelowTheRequest) {
  auto sizes = baked_sizes(FontFamily::Proportional, 1.0f);
  for (float want : {9.0f, 13.0f, 15.5f, 19.0f, 30.0f, 200.0f}) {
    SizedFont sf = font_for(FontFamily::Proportional, want);
    ASSERT_NE(sf.font, nullptr);
    // The result keeps the requested size, while the font's own FontSize is the baked one it is
    // scaled from.
    EXPECT_EQ(sf.size, want);
    // Finds the smallest fitting size only if baked_sizes is ascending; a request above the
    // largest falls back to the last entry.
    auto it = std::find_if(sizes.begin(), sizes.end(), [&](float s) { return s >= want; });
    float expect = it == sizes.end() ? sizes.back() : *it;
    EXPECT_FLOAT_EQ(sf.font->FontSize, expect) << want;
  }
  // Body text is the toolkit's default font.
  EXPECT_FLOAT_EQ(ImGui::GetIO().FontDefault->FontSize, 16.0f);
}

TEST_F(FontAtlasTest, TextWidthScalesWithTheSize) {
  float w16 = text_width(FontFamily::Proportional, 16.0f, "Привет, deck");
  float w32 = text_width(FontFamily::Proportional, 32.0f, "Привет, deck");
  EXPECT_GT(w16, 40.0f);
  // Half a pixel of slack, because the two widths may come from differently baked fonts with their
  // own rounding.
  EXPECT_NEAR(w32, 2.0f * w16, 0.5f);
  float mono_i = text_width(FontFamily::Monospace, 13.5f, "iiii");
  float mono_w = text_width(FontFamily::Monospace, 13.5f, "WWWW");
  EXPECT_FLOAT_EQ(mono_i, mono_w);
}

TEST(FontAtlas, RebuildsOnlyWhenZoomOrTextScaleChange) {
  test::ImGuiHeadless ui;
  install_fonts(ui.context(), build_font_definitions(SystemFontPaths{}), {});
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  EXPECT_FALSE(update_fonts(ui.context(), {1.0f, 1.0f}));
  // Copied as numbers, since the same atlas object is rebuilt in place and its old size would be
  // lost.
  int w1 = atlas->TexWidth, h1 = atlas->TexHeight;
  EXPECT_TRUE(update_fonts(ui.context(), {1.5f, 1.0f}));
  EXPECT_GT(atlas->TexWidth * atlas->TexHeight, w1 * h1);
  EXPECT_FALSE(update_fonts(ui.context(), {1.5f, 1.0f}));
  // A zoom within the same quarter, or a text scale that bakes the same
  // whole pixel sizes, keeps the atlas.
  EXPECT_FALSE(update_fonts(ui.context(), {1.4f, 1.0f}));
  // Body text of 16 at 0.99 is 15.84, which still bakes as 16.
  EXPECT_FALSE(update_fonts(ui.context(), {1.5f, 0.99f}));
  EXPECT_TRUE(update_fonts(ui.context(), {1.5f, 1.2f}));
  EXPECT_FLOAT_EQ(ImGui::GetIO().FontDefault->FontSize, 20.0f);  // 19.2 baked as 20
  // Still draws after the rebuild.
  ui.frame([] {
    ImGui::Begin("w");
    ImGui::TextUnformatted("ok");
    ImGui::End();
  });
}

}  // namespace
}  // namespace vtl
