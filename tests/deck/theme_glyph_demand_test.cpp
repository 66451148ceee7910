// Characters the start-up atlas lacks, drawn from the fonts of their family
// from the frame after they are first seen: page texts a computer or a home
// sends, both text families at a zoom above 1, characters no font has, and
// a flood of distinct characters.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ha/page/categories.hpp"
#include "ha/page/ha_page.hpp"
#include "ha/page/name_edits.hpp"
#include "ha/page/page_cards.hpp"
#include "ha/page/phone_session.hpp"
#include "ha/page/scenarios.hpp"
#include "ha/page/server_form.hpp"
#include "ha/page/servers.hpp"
#include "ha/page/status.hpp"
#include "media/media_page.hpp"
#include "notifications/notifications_page.hpp"
#include "support/draw_text_probe.hpp"
#include "support/ha_entity_sample.hpp"
#include "support/imgui_headless.hpp"
#include "support/page_frames.hpp"
#include "theme/big_text.hpp"
#include "theme/fonts.hpp"
#include "theme/widgets.hpp"

namespace vtl {
namespace {

using test::ImGuiHeadless;

// Symbols, Hebrew, Arabic, Armenian, Georgian, Vietnamese.
const std::string kSymbols = "▶ ♫ ★ → ─ ∑";
const std::string kScripts = "שלום مرحبا Բարեւ გამარჯობა Tiếng Việt";

// Looks at the machine's real font paths, unlike tests that pass their own. Both fonts are
// required, as they end the fallback chain of the two text families.
bool system_sans_present() {
  const FontDefinitions defs = build_font_definitions();
  return defs.find("system-sans") != nullptr && defs.find("system-mono") != nullptr;
}

// A macro rather than a function, because GTEST_FAIL returns from the function it stands in;
// inside a helper the calling test would carry on.
#define REQUIRE_SYSTEM_FONTS()                                                        \
  if (!system_sans_present()) GTEST_FAIL() << "the system fallback fonts are missing " \
                                              "(scripts/deps.sh installs them)"

// As the widget kit draws it: the baked font of that size or another size's.
bool own_glyph(FontFamily family, float size, char32_t c) {
  const SizedFont sf = font_for(family, size);
  return (sf.font && sf.font->FindGlyphNoFallback(static_cast<ImWchar>(c))) || font_with_glyph(family, size, c);
}

// Recognises the fallback by its '?' character, so a page that draws a real question mark counts
// as well. Texts used with this check must not contain one.
bool drew_fallback(const ImDrawData* data) {
  for (const test::DrawnGlyph& g : test::drawn_glyphs(data))
    if (g.cp == '?') return true;
  return false;
}

// One page with outside text on it. The seed runs before the first frame, and each entry of texts
// must then be found whole among the drawn glyphs. Rows that give no config get one with a host.
struct PageCase {
  const char* name;
  Page page;
  test::PageFrames::Body body;
  std::function<void(test::PageFrames&)> seed;
  std::vector<std::string> texts;
  DeckConfig config = test::AppFixture::with_host();
};

DeckConfig with_ha_server() {
  DeckConfig c = test::AppFixture::with_host();
  c.ha_instances = {HaInstance{"s1", "home", "http://ha.lan:8123", "tok1"}};
  // Must equal the id of the instance above, not its name.
  c.ha_active = "s1";
  return c;
}

TEST(GlyphDemand, PageTextsFromOutsideAreDrawnFromTheFontChainFromTheNextFrameOn) {
  REQUIRE_SYSTEM_FONTS();
  const PageCase cases[] = {
      {"notification", Page::Notifications,
       [](DeckApp& app, const Palette& p, Instant now) { notifications_page(app, p, now); },
       [](test::PageFrames& t) {
         Notification n;
         n.id = 1;
         n.app = "Mail";
         n.summary = kSymbols;
         n.body = kScripts;
         t.f.apply(JobMsg::Notifications{t.f.origin(), std::vector<Notification>{n}});
       },
       {kSymbols, kScripts}},
      {"media title", Page::Media, draw_media_page,
       [](test::PageFrames& t) {
         t.f.online();
         MediaState s;
         s.available = true;
         s.status = "Playing";
         s.player = "spotify";
         s.title = kSymbols;
         s.artist = kScripts;
         t.f.app.media.media = s;
       },
       {kSymbols, kScripts}},
      {"home assistant name", Page::Ha, draw_ha_page,
       [](test::PageFrames& t) {
         HaStates s;
         s.entities = {test::ha_entity("light.a", "on", {{"friendly_name", "Küche ☀ ▶ ♫ ★"}}),
                       test::ha_entity("light.b", "on", {{"friendly_name", "שלום Բարեւ"}})};
         s.fetched_ms = 5;
         s.connected = true;
         t.f.apply(JobMsg::HaStates{t.f.origin(), s, t.f.app.ha.source});
       },
       {"Küche ☀ ▶ ♫ ★", "שלום Բարեւ"},
       with_ha_server()},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::PageFrames t(ImGuiHeadless::SystemFonts{}, c.body, ImVec2(1280, 1400), c.config);
    t.f.app.nav.page = c.page;
    t.f.app.config.style.animations = false;
    c.seed(t);
    // The first frame meets the characters and records them as missing. The bake comes between
    // frames, since ImGui locks the atlas during one, and the second frame then draws with the new
    // glyphs.
    t.frames(1);
    EXPECT_TRUE(update_fonts(t.ui.context(), {})) << "the characters were added";
    t.frames(1);
    for (const std::string& text : c.texts) {
      const auto glyphs = test::find_drawn_glyphs(t.ui.draw_data(), text);
      // Without this the loop below would pass with nothing to check when the text was not drawn
      // at all.
      ASSERT_FALSE(glyphs.empty()) << text;
      // Looked up at the size each glyph was really drawn in, as a page mixes several.
      for (const test::DrawnGlyph& g : glyphs) EXPECT_TRUE(own_glyph(FontFamily::Proportional, g.px, g.cp)) << g.px;
    }
    EXPECT_FALSE(drew_fallback(t.ui.draw_data()));
    EXPECT_FALSE(update_fonts(t.ui.context(), {})) << "nothing new: no bake";
  }
}

TEST(GlyphDemand, BothTextFamiliesAtAZoomAboveOne) {
  REQUIRE_SYSTEM_FONTS();
  ImGuiHeadless ui(ImGuiHeadless::SystemFonts{});
  const FontRaster zoomed{1.5f, 1.0f};
  // Settles the zoom first, so that a later true from update_fonts at the same raster can only
  // come from the new characters.
  ASSERT_TRUE(update_fonts(ui.context(), zoomed));
  const std::u32string wanted = glyph_set(kSymbols + kScripts);
  struct Use {
    FontFamily family;
    float size;
  };
  const Use uses[] = {{FontFamily::Proportional, 16.0f}, {FontFamily::Proportional, 11.0f},
                      {FontFamily::Proportional, 30.0f}, {FontFamily::Monospace, 13.5f},
                      {FontFamily::Monospace, 24.0f}};
  // The texts overlap at one position, which does no harm: the checks ask the fonts for glyphs and
  // do not read the picture.
  auto draw = [&] {
    ImGui::Begin("t");
    for (const Use& u : uses) {
      StyledText t = sized_text(kSymbols + " " + kScripts, u.size, Colour{255, 255, 255, 255});
      t.family = u.family;
      draw_styled_text(ImGui::GetWindowDrawList(), t, ImVec2(10, 10));
    }
    ImGui::End();
  };
  ui.frame(draw);
  // The monospace family's own font lacks most of them, the proportional's
  // some: each size misses something.
  for (const Use& u : uses) {
    // One absent character per size is enough to show that the coming bake has work to do;
    // otherwise the checks after it would prove nothing.
    bool missing = false;
    for (char32_t c : wanted) missing |= !own_glyph(u.family, u.size, c);
    EXPECT_TRUE(missing) << u.size;
  }
  ASSERT_TRUE(update_fonts(ui.context(), zoomed));
  EXPECT_EQ(ImGui::GetIO().Fonts->ConfigData[0].RasterizerDensity, 1.5f) << "still baked at the zoom";
  ui.frame(draw);
  for (const Use& u : uses)
    for (char32_t c : wanted)
      EXPECT_TRUE(own_glyph(u.family, u.size, c)) << static_cast<int>(u.family) << " " << u.size << " U+" << std::hex
                                                  << static_cast<unsigned>(c);
  EXPECT_FALSE(update_fonts(ui.context(), zoomed));
  // A zoom change keeps them.
  ASSERT_TRUE(update_fonts(ui.context(), {1.0f, 1.0f}));
  // These were collected at zoom 1.5, so finding them at 1.0 shows that the added set outlives a
  // full rebuild.
  for (char32_t c : wanted) EXPECT_TRUE(own_glyph(FontFamily::Monospace, 13.5f, c));
}

TEST(GlyphDemand, ACharacterNoFontHasStaysTheFallbackAndIsLookedUpOnce) {
  ImGuiHeadless ui(ImGuiHeadless::SystemFonts{});
  // Unassigned in the Greek block (baked, so no font has it), and a
  // private-use code point of the last plane.
  const std::string text = "a\u0378\U0010FFFD";
  auto draw = [&] {
    ImGui::Begin("t");
    draw_styled_text(ImGui::GetWindowDrawList(), sized_text(text, 16.0f, Colour{255, 255, 255, 255}), ImVec2(10, 10));
    ImGui::End();
  };
  (void)take_repaint_request();
  ui.frame(draw);
  // Any request left from the set-up was taken before the frame, so this one comes from drawing
  // the text.
  EXPECT_TRUE(take_repaint_request()) << "a frame comes to draw them";
  EXPECT_FALSE(update_fonts(ui.context(), {})) << "none found: no bake";
  const std::size_t lookups = glyph_demand_stats().lookups;
  // The 'a' is already baked, so only U+0378 and U+10FFFD are looked up. The count is absolute and
  // relies on the statistics starting at zero for this test.
  EXPECT_EQ(lookups, 2u);
  // The text is still drawn with its fallback in these frames; without a memory of failed lookups
  // each one would ask for a repaint and search the fonts again.
  for (int i = 0; i < 3; ++i) {
    ui.frame(draw);
    EXPECT_FALSE(take_repaint_request());
    EXPECT_FALSE(update_fonts(ui.context(), {}));
  }
  EXPECT_EQ(glyph_demand_stats().lookups, lookups) << "not looked up again";
  EXPECT_EQ(glyph_demand_stats().added, 0u);
  // A direct question about a character already known to be absent must also be answered without
  // another lookup, as the next line checks.
  EXPECT_FALSE(chain_has_glyph(FontFamily::Proportional, 0x0378));
  EXPECT_EQ(glyph_demand_stats().lookups, lookups);
}

TEST(GlyphDemand, TenThousandDistinctCharactersInNotificationsStayUnderTheCap) {
  REQUIRE_SYSTEM_FONTS();
  test::PageFrames t(
      ImGuiHeadless::SystemFonts{},
      [](DeckApp& app, const Palette& p, Instant now) { notifications_page(app, p, now); }, ImVec2(1280, 800));
  t.f.app.nav.page = Page::Notifications;
  t.f.app.config.style.animations = false;
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  // Taken before any page is drawn, as the base for the growth limit at the end.
  const float start_area = static_cast<float>(atlas->TexWidth) * static_cast<float>(atlas->TexHeight);
  // Ten cards of a hundred new characters each, ten times over: from Latin
  // Extended-B on, through scripts the fonts have and ones they lack.
  char32_t next = 0x0180;
  int bakes = 0;
  for (int round = 0; round < 10; ++round) {
    std::vector<Notification> list;
    for (int card = 0; card < 10; ++card) {
      Notification n;
      // Keeps ids unique over all rounds, from 1 to 100: round 3, card 4 gives 35.
      n.id = static_cast<std::uint64_t>(round * 10 + card + 1);
      n.app = "flood";
      // The first 20 characters go to the summary and the other 80 to the body, so both texts of a
      // card bring new ones.
      for (int i = 0; i < 100; ++i) {
        // Room for the longest UTF-8 sequence, four bytes, and its terminator.
        char buf[5] = {};
        ImTextCharToUtf8(buf, static_cast<unsigned int>(next++));
        (i < 20 ? n.summary : n.body) += buf;
      }
      list.push_back(std::move(n));
    }
    t.f.apply(JobMsg::Notifications{t.f.origin(), list});
    t.frames(1);
    // Adds 1 for a round that baked and 0 for one that did not.
    bakes += update_fonts(t.ui.context(), {});
    t.frames(1);
    ASSERT_NE(ImGui::GetDrawData(), nullptr);
    EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0) << "frames flow";
  }
  // 10 rounds of 10 cards of 100 characters, which ends at U+2890, well below the surrogates.
  EXPECT_EQ(next, 0x0180u + 10000u);
  const GlyphDemandStats stats = glyph_demand_stats();
  EXPECT_GT(stats.added, 0u);
  EXPECT_GT(bakes, 0);
  // Count and area are limited separately, as a few large glyphs can fill the atlas before many
  // small ones reach the count.
  EXPECT_LE(stats.added, kMaxAddedGlyphs);
  EXPECT_LE(stats.added_area, kMaxAddedGlyphArea);
  // The atlas grows by the added cells at most (its height goes up in
  // powers of two).
  const float area = static_cast<float>(atlas->TexWidth) * static_cast<float>(atlas->TexHeight);
  // Rounding a height up to a power of two less than doubles it, hence the factor of 2.
  EXPECT_LE(area, 2.0f * (start_area + kMaxAddedGlyphArea));
  // What the last frames still saw is settled in a few bakes; then nothing
  // is baked again.
  for (int i = 0; i < 4 && update_fonts(t.ui.context(), {}); ++i) t.frames(1);
  // Characters without a glyph may still be on the page here; drawing them once more must not lead
  // to another bake.
  t.frames(1);
  EXPECT_FALSE(update_fonts(t.ui.context(), {}));
}

}  // namespace
}  // namespace vtl
