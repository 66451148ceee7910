// The clock page drawn headless: sizes and repaint pace, changes made in
// the card and their one deferred save, the addon faces and the icon row,
// and the sections that show only under their conditions.
#define IMGUI_DEFINE_MATH_OPERATORS
#include <gtest/gtest.h>

#include "app/config_save.hpp"
#include "app/stage.hpp"
#include "clock/clock_options.hpp"
#include "clock/clock_page.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/draw_readback.hpp"
#include "support/draw_text_probe.hpp"
#include "support/imgui_headless.hpp"
#include "support/page_frames.hpp"
#include "support/temp_env.hpp"
#include "theme/style.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::find_drawn_text;
using test::write_file;

TEST(ClockPreviewSize, FloorsAndScreenCap) {
  struct Case {
    float avail, screen;
    ImVec2 size;
  } cases[] = {
      {1000, 800, {1000, 500}},
      {400, 800, {400, 220}},
      {200, 800, {280, 220}},
      {1000, 300, {1000, 240}},
  };
  for (const Case& c : cases) EXPECT_EQ(clock_preview_size(c.avail, c.screen), c.size) << c.avail << " " << c.screen;
}

// An animated grid or digital face repaints after 40 ms. The minimal face keeps to the pace of its
// text even with drift on: 250 ms while seconds show, 1000 ms without them. The anim "off" counts
// like animate = false.
TEST(ClockRepaint, PaceByFace) {
  struct Case {
    const char* style;
    const char* anim;
    bool animate, seconds;
    int ms;
  } cases[] = {
      {"grid", "drift", true, true, 40},      {"digital", "pulse", true, false, 40},
      {"minimal", "drift", true, true, 250},  {"minimal", "drift", true, false, 1000},
      {"grid", "off", true, true, 250},       {"grid", "drift", false, false, 1000},
      {"analog", "drift", false, true, 250},
  };
  for (const Case& c : cases) {
    ClockCfg clock;
    clock.style = c.style;
    clock.anim = c.anim;
    clock.animate = c.animate;
    clock.seconds = c.seconds;
    EXPECT_EQ(clock_repaint_ms(clock), c.ms) << c.style << " " << c.anim;
    // The full-screen stage keeps the same pace for the clock.
    EXPECT_EQ(stage_repaint_ms(false, 30, clock), c.ms);
  }
  // 1000 / 30, cut to whole milliseconds.
  EXPECT_EQ(stage_repaint_ms(true, 30, ClockCfg{}), 33);
}

class ClockPage : public test::PageFrames {
 public:
  // The base builds the page first, then the body sets what it reads. A local time of zeros keeps
  // the drawn face the same whenever the test runs.
  ClockPage() : PageFrames(clock_page, ImVec2(1280, 2400)) {
    f.app.nav.page = Page::Clock;
    f.app.services.local_time = [] { return std::optional<std::tm>(std::tm{}); };
  }
};

TEST(ClockPageCard, AToggleChangesTheLiveFaceAndSavesOnceLater) {
  ClockPage page;
  page.frames(2);
  EXPECT_FALSE(page.f.app.save_due_at) << "a quiet frame marks no save";
  page.tap("seconds");
  EXPECT_FALSE(page.f.app.config.clock.seconds);
  ASSERT_TRUE(page.f.app.save_due_at);
  EXPECT_TRUE(page.f.saves.empty());
  // The save falls due 400 ms after the change: at 390 it is still refused, at exactly 400 it
  // runs. The fixture's clock is moved by hand, so the test does not wait.
  page.f.clock.advance(390ms);
  EXPECT_FALSE(run_due_save(page.f.app, page.f.clock.now()));
  page.f.clock.advance(10ms);
  EXPECT_TRUE(run_due_save(page.f.app, page.f.clock.now()));
  ASSERT_EQ(page.f.saves.size(), 1u);
  EXPECT_FALSE(page.f.saves[0].clock.seconds);
  // Drawing on after the save must not mark the saved settings as changed again.
  page.frames(2);
  EXPECT_FALSE(page.f.app.save_due_at);
}

TEST(ClockPageCard, VisualizerSwitchChangesOnlyVizClock) {
  ClockPage page;
  page.frames(2);
  // These are copies, not references, because the tap edits the config in place and the comparison
  // needs the values from before it.
  const ClockCfg clock_before = page.f.app.config.clock;
  VizCfg viz_expected = page.f.app.config.viz;
  viz_expected.clock = false;
  page.tap("visualizer");
  EXPECT_EQ(page.f.app.config.viz, viz_expected);
  EXPECT_EQ(page.f.app.config.clock, clock_before);
  EXPECT_TRUE(page.f.app.save_due_at);
}

TEST(ClockPageCard, FullScreenButtonsOpenTheOverlay) {
  // Each button gets a page of its own, since a tap leaves fullscreen_clock set.
  for (const char* button : {"##clock-fullscreen", "##clock-card-fullscreen"}) {
    ClockPage page;
    page.frames(2);
    page.tap(button);
    EXPECT_TRUE(page.f.app.nav.fullscreen_clock) << button;
    EXPECT_EQ(page.f.app.config.clock, ClockCfg{}) << button;
  }
}

TEST(ClockPageCard, ResetGivesTheDefaults) {
  ClockPage page;
  // c refers to the live config, so after the tap it shows the reset values.
  ClockCfg& c = page.f.app.config.clock;
  c.style = "analog";
  c.caption = "x";
  c.accent = "#123456";
  c.media_size = 50;
  c.speed = 2.5f;
  // This flag belongs to the clock settings and goes back with them, while the separate VizCfg
  // copied below must come through the reset unchanged.
  c.viz = true;
  const VizCfg viz = page.f.app.config.viz;
  page.frames(2);
  page.tap("reset");
  EXPECT_EQ(c, default_clock_cfg());
  EXPECT_EQ(page.f.app.config.viz, viz);
}

TEST(ClockPageCard, FaceChipsAndIconRow) {
  ClockPage page;
  ClockCfg& c = page.f.app.config.clock;
  c.icon = "sun";
  page.frames(2);
  page.tap("analog");
  ClockCfg expected = ClockCfg{};
  expected.style = "analog";
  expected.icon = "sun";
  EXPECT_EQ(c, expected) << "a face chip changes the style alone";

  page.frames(1);
  page.tap("icon:sun");  // selected by its name: a tap switches it off
  EXPECT_EQ(c.icon, "");
  page.frames(1);
  // Now the setting holds the resolved glyph and not the name. A tap on another icon replaces it,
  // and what is stored is again the glyph.
  c.icon = *resolve_icon("sun");
  page.frames(1);
  page.tap("icon:moon");
  EXPECT_EQ(c.icon, "\xee\xbd\x9e");
}

// The selected font, position, animation and icon options stand on the
// accent fill and the selected face chip on the soft accent: their text
// keeps 3:1 with what it stands on.
TEST(ClockPageCard, SelectedOptionsReadOnTheirFill) {
  ClockPage page;
  page.frames(2);
  const Palette p = palette_for_mode(page.ui.context());
  // Contrast has to be measured against the colour as seen, so the card is blended over the page
  // first and the soft accent then over that result.
  const Colour card = blend_over(p.card, p.bg);
  const std::pair<const char*, Colour> selected[] = {
      {"auto", p.accent}, {"left", p.accent}, {"drift", p.accent}, {"none", p.accent},
      {"grid", blend_over(p.accent_soft, card)}};
  for (const auto& [text, fill] : selected) {
    const auto glyphs = test::find_drawn_glyphs(page.ui.draw_data(), text);
    // Without this check an option that is not drawn would pass, as the loop below would have no
    // glyph to test.
    ASSERT_FALSE(glyphs.empty()) << text;
    for (const test::DrawnGlyph& g : glyphs) EXPECT_GE(contrast_ratio(colour_from_im(g.col), fill), 3.0f) << text;
  }
}

// The slider values at the end of their rows stay inside the card's inner
// margin, in a wide window and in the narrowest one allowed.
TEST(ClockPageCard, ValuesAtTheRowEndStayInsideTheCard) {
  for (const float width : {1280.0f, 880.0f}) {
    // ClockPage has a fixed width of 1280, so the page is built from the base class with the width
    // of this round and the same local time of zeros.
    test::PageFrames page(clock_page, ImVec2(width, 2400));
    page.f.app.services.local_time = [] { return std::optional<std::tm>(std::tm{}); };
    page.frames(2);
    const Palette p = palette_for_mode(page.ui.context());
    // The lookup takes the palette's card colour unblended, because draw data holds colours as
    // they were submitted.
    const auto card = test::bounds_of_colour(page.ui.draw_data(), im_colour(p.card));
    ASSERT_TRUE(card);
    for (const char* value : {"1.0×", "100%"}) {
      const auto box = find_drawn_text(page.ui.draw_data(), value);
      ASSERT_TRUE(box) << value << " at " << width;
      // A glyph's ink may stand out of its advance by a fraction of a pixel.
      EXPECT_LE(box->Max.x, card->Max.x - 17.0f) << value << " at " << width;
    }
  }
}

TEST(ClockPageCard, SectionsOnlyUnderTheirConditions) {
  ClockPage page;
  ClockCfg& c = page.f.app.config.clock;
  VizCfg& viz = page.f.app.config.viz;
  // The rows for own colours need both switches off. Further down mono alone, with follow_theme
  // still off, is enough to bring the hint about the theme.
  c.follow_theme = false;
  c.mono = false;
  viz.clock = false;
  page.frames(2);
  EXPECT_FALSE(page.shows("visualizer look and place"));
  EXPECT_FALSE(page.shows("media look and place"));
  EXPECT_FALSE(page.shows("cover"));
  EXPECT_FALSE(page.shows("colours come from the active theme"));
  EXPECT_TRUE(page.shows("speed"));
  EXPECT_TRUE(page.shows("background bottom"));

  viz.clock = true;
  c.show_media = true;
  c.mono = true;
  page.frames(2);
  EXPECT_TRUE(page.shows("visualizer look and place"));
  EXPECT_TRUE(page.shows("media look and place"));
  EXPECT_TRUE(page.shows("cover"));
  EXPECT_TRUE(page.shows("colours come from the active theme; switch “follow theme” off to pick your own."));
  // The test wrote to the config directly. Drawing the sections that appeared must not count as a
  // change made in the card.
  EXPECT_FALSE(page.f.app.save_due_at);
}

TEST(ClockPageCard, SectionHeadersAtTheirSize) {
  ClockPage page;
  page.f.app.config.viz.clock = true;
  page.f.app.config.clock.show_media = true;
  page.frames(2);
  // A header that is not drawn counts as 0 px, so it fails the comparison.
  for (const char* header : {"visualizer look and place", "media look and place"})
    EXPECT_NEAR(test::drawn_text_px(page.ui.draw_data(), header).value_or(0), 12.5f, 0.05f) << header;
  EXPECT_FALSE(page.shows("offset Y"));
  // The section starts closed and is tapped by its id, not by the text of its header.
  page.tap("clock-media-look");
  EXPECT_TRUE(page.shows("offset Y")) << "the smaller header still opens its section";
}

TEST(AddonClockChoices, EnabledAddonsWithReadableClocks) {
  // This comes first because addons_dir() has to lead into the temporary home before add writes
  // there.
  test::TempHome home;
  auto add = [](const std::string& id, const std::string& name, const std::string& clock_file,
                const std::string& clock_text) {
    write_file(addons_dir() / id / "addon.json",
               R"({"id":")" + id + R"(","name":")" + name + R"(","deck":{"clock":")" + clock_file + "\"}}");
    // An empty clock_text leaves the addon without a clock.json.
    if (!clock_text.empty()) write_file(addons_dir() / id / "clock.json", clock_text);
  };
  add("moon", "Moon", "clock.json", R"({"style":"analog","icon":"Moon","caption":"night"})");
  add("anon", "", "clock.json", R"({"style":"digital"})");
  add("off", "Off", "clock.json", R"({})");
  add("none", "None", "", "");
  add("broken", "Broken", "clock.json", "{");
  const auto choices =
      addon_clock_choices(list_installed_addons(), {"moon", "anon", "none", "broken", "MOON"});
  // Five addons are installed and two give a choice: "off" is not enabled, "none" names no clock
  // file and the file of "broken" does not parse. "MOON" adds no second Moon. The order is not
  // that of the enabled list, where moon stands first.
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(choices[0].label, "anon");  // empty name: the id
  EXPECT_EQ(choices[1].label, "Moon");

  // Taking a face resolves its icon word: "Moon" becomes the glyph despite the capital, while
  // "lantern" is unknown and becomes empty, so no stray word is left as an icon.
  const ClockCfg taken = take_addon_clock(choices[1].clock);
  EXPECT_EQ(taken.style, "analog");
  EXPECT_EQ(taken.caption, "night");
  EXPECT_EQ(taken.icon, "\xee\xbd\x9e");
  ClockCfg wordy;
  wordy.icon = "lantern";
  EXPECT_EQ(take_addon_clock(wordy).icon, "");
}

TEST(AddonClockChoices, ATapReplacesTheWholeFace) {
  ClockPage page;
  write_file(addons_dir() / "moon" / "addon.json", R"({"id":"moon","name":"Moon","deck":{"clock":"c.json"}})");
  write_file(addons_dir() / "moon" / "c.json", R"({"style":"minimal","caption":"night","icon":"moon"})");
  // The files are written and the addon enabled before the first frame, so that its chip is there
  // to be tapped.
  page.f.app.config.addons.enabled = {"moon"};
  page.frames(2);
  page.tap("Moon");
  // What the addon's file leaves out is expected at its default.
  ClockCfg expected;
  expected.style = "minimal";
  expected.caption = "night";
  expected.icon = "\xee\xbd\x9e";
  EXPECT_EQ(page.f.app.config.clock, expected);
}

}  // namespace
}  // namespace vtl
