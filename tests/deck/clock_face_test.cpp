// The clock face: its decisions as tables, and faces drawn headless with
// the colours and places read back from the draw data.
#define IMGUI_DEFINE_MATH_OPERATORS
#include <gtest/gtest.h>

#include "clock/clock_colours.hpp"
#include "clock/clock_face.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/draw_readback.hpp"
#include "support/draw_text_probe.hpp"
#include "support/imgui_headless.hpp"
#include "theme/big_text.hpp"
#include "theme/style.hpp"
#include "theme/texture_id.hpp"
#include "theme/widgets.hpp"

namespace vtl {
namespace {

using test::bounds_of_colour;
using test::find_drawn_text;

// The four colours set here differ from each other, so a face that mixes up its top and bottom
// backgrounds, or ink and accent, fails by value. The other entries stay as in the default dark
// palette.
Palette sample_palette() {
  Palette p = default_dark_palette();
  p.bg = rgb(10, 10, 10);
  p.bg2 = rgb(20, 20, 20);
  p.accent = rgb(200, 40, 40);
  p.ink = rgb(230, 230, 230);
  return p;
}

// One ClockCfg is changed step by step, so each expectation also rests on the settings made before
// it. Mono wins first: the accent "#00ff00" is already set and the face still takes the ink. With
// mono off the theme still wins over that accent, until follow_theme goes off. The values of
// FaceColours stand in the order accent, top, bottom.
TEST(FaceColours, MonoThenThemeThenOwnWithFallbacks) {
  const Palette p = sample_palette();
  ClockCfg c;
  c.mono = true;
  c.accent = "#00ff00";
  EXPECT_EQ(face_colours(c, p), (FaceColours{p.ink, p.bg, p.bg}));
  c.mono = false;
  EXPECT_EQ(face_colours(c, p), (FaceColours{p.accent, p.bg2, p.bg}));
  c.follow_theme = false;
  c.bg_top = "  #0000ff  ";
  c.bg_bottom = "nonsense";
  // Own colours are read one by one: the blanks around "#0000ff" are dropped, and the unreadable
  // bottom falls back to the palette's bg without spoiling the other two.
  EXPECT_EQ(face_colours(c, p), (FaceColours{rgb(0, 255, 0), rgb(0, 0, 255), p.bg}));
  c.accent.clear();
  EXPECT_EQ(face_colours(c, p).accent, p.accent);
}

TEST(FaceStyle, OnlyExactNamesLeaveTheGrid) {
  EXPECT_EQ(face_style("analog"), FaceStyle::Analog);
  EXPECT_EQ(face_style("digital"), FaceStyle::Digital);
  EXPECT_EQ(face_style("minimal"), FaceStyle::Minimal);
  // Names are compared as they stand, with no trimming or case folding, so "Analog" and "analog "
  // both end on the grid.
  for (const char* s : {"Analog", "", "grid", "analog "}) EXPECT_EQ(face_style(s), FaceStyle::Grid) << s;
}

// Both values scale and are then held in limits. A step of 32 gives 32 × 544 / 272 = 64, so 272 is
// the size at which a step counts as it is. An alpha of 9 becomes 9 × 2.6 = 23.4; 0 is raised to 8
// and 1000 lowered to 60.
TEST(GridLook, AlphaAndStepLimits) {
  ThemeCfg t;
  t.grid_alpha = 0;
  t.grid_step = 1;
  EXPECT_EQ(grid_look(272, t).alpha, 8);
  EXPECT_EQ(grid_look(272, t).step, 16.0f);
  t.grid_alpha = 1000;
  t.grid_step = 32;
  EXPECT_EQ(grid_look(544, t).alpha, 60);
  EXPECT_EQ(grid_look(544, t).step, 64.0f);
  t.grid_alpha = 9;
  EXPECT_EQ(grid_look(272, t).alpha, 23);  // trunc(23.4)
}

// The bar is 0.28 of the first argument, held between 32 and 0.32 of the second: 10 gives 2.8 and
// is raised to 32, 2000 gives 560 and is lowered to 320. At 80 the upper limit is 25.6, below the
// lower one, and the result is the middle of the two, 28.8.
TEST(AccentBar, LimitsAndCrossedLimits) {
  EXPECT_FLOAT_EQ(accent_bar_length(1000, 1000), 280);
  EXPECT_FLOAT_EQ(accent_bar_length(10, 1000), 32);
  EXPECT_FLOAT_EQ(accent_bar_length(2000, 1000), 320);
  EXPECT_FLOAT_EQ(accent_bar_length(500, 80), (32 + 25.6f) / 2);  // under 100 px the limits cross
}

TEST(FacePlacement, BoxesAndSizes) {
  const ImRect face(ImVec2(0, 0), ImVec2(400, 300));
  VizCfg viz;
  viz.width = 1000;
  viz.height = 22;
  EXPECT_EQ(face_viz_size(face, viz).x, 248.0f);
  viz.style = "circular";
  viz.height = 240;
  const ImVec2 sq = face_viz_size(face, viz);
  EXPECT_EQ(sq.x, sq.y);
  EXPECT_FLOAT_EQ(sq.x, 216.0f);  // capped by 0.72 × 300
  viz = VizCfg{};
  // With the default settings the width follows the face, 0.37 × 400 = 148. On an empty face it
  // stops at 60, so the box keeps an area even there.
  EXPECT_EQ(face_viz_size(face, viz), ImVec2(148, 22));
  EXPECT_EQ(face_viz_size(ImRect(ImVec2(0, 0), ImVec2(0, 0)), viz), ImVec2(60, 22));

  // Margin 12 (0.03 × 400); "bl" puts the box at the bottom-left.
  EXPECT_EQ(place_on_face(face, ImVec2(100, 20), "bl", 0, 0).Min, ImVec2(12, 268));
  EXPECT_EQ(place_on_face(face, ImVec2(100, 20), "mc", 0, 0).Min, ImVec2(150, 140));
  // The offset is added after the margin: 400 − 12 − 100 + 5 = 293 across and 12 + 5 = 17 down.
  EXPECT_EQ(place_on_face(face, ImVec2(100, 20), "tr", 5, 5).Min, ImVec2(293, 17));
  // Offsets never take it out: 2 px inside.
  EXPECT_EQ(place_on_face(face, ImVec2(100, 20), "br", 400, 400).Min, ImVec2(298, 278));
  EXPECT_EQ(place_on_face(face, ImVec2(100, 20), "tl", -400, -400).Min, ImVec2(2, 2));
  // Too big a box stays at the top-left limit.
  EXPECT_EQ(place_on_face(face, ImVec2(500, 400), "br", 0, 0).Min, ImVec2(2, 2));
}

// No row has a cover texture, so the box hangs on the title: a wanted cover shows while a title
// exists, even when the title itself is switched off. The text takes 2.6 × 96 = 249.6 px and the
// cover beside it 106 more, 355.6 together; without a cover the height drops from 96 to 52.
TEST(MediaBox, Cases) {
  ClockCfg c;
  c.show_media = true;
  ClockFaceInputs in;
  in.media_title = "Song";
  struct Case {
    const char* what;
    bool show_media, cover, title;
    bool has_title;
    float width;
    bool shown;
    ImVec2 size;
  } cases[] = {
      {"title and cover", true, true, true, true, 1000, true, ImVec2(2.6f * 96 + 106, 96)},
      {"title only", true, false, true, true, 1000, true, ImVec2(2.6f * 96, 52)},
      {"title only on a narrow face", true, false, true, true, 100, true, ImVec2(80, 52)},
      {"cover only", true, true, false, true, 1000, true, ImVec2(96, 96)},
      {"neither part", true, false, false, true, 1000, false, ImVec2(0, 0)},
      {"no title nor texture", true, true, true, false, 1000, false, ImVec2(0, 0)},
      {"media off", false, true, true, true, 1000, false, ImVec2(0, 0)},
      {"title wanted but none, no cover", true, false, true, false, 1000, false, ImVec2(0, 0)},
  };
  for (const Case& k : cases) {
    c.show_media = k.show_media;
    c.media_cover = k.cover;
    c.media_title = k.title;
    in.media_title = k.has_title ? std::optional<std::string>("Song") : std::nullopt;
    const MediaBoxLayout m = media_box_layout(c, in, k.width);
    EXPECT_EQ(m.shown, k.shown) << k.what;
    if (k.shown) {
      EXPECT_FLOAT_EQ(m.size.x, k.size.x) << k.what;
      EXPECT_FLOAT_EQ(m.size.y, k.size.y) << k.what;
    }
  }
  // The settings have limits of their own: a side of 255 is lowered to 220, and an opacity of 0 is
  // raised to 0.2, so a box that is switched on can still be seen.
  c.show_media = true;
  c.media_size = 255;
  c.media_opacity = 0;
  in.media_title = "x";
  const MediaBoxLayout m = media_box_layout(c, in, 2000);
  EXPECT_EQ(m.cover_side, 220.0f);
  EXPECT_FLOAT_EQ(m.opacity, 0.2f);
}

TEST(ClockFaceInputs, FromTheApplicationState) {
  test::AppFixture f;
  DeckApp& app = f.app;
  ClockFaceInputs in = clock_face_inputs(app, UiLang::English, 3.5f);
  EXPECT_FALSE(in.notification_text || in.media_title || in.headset_name || in.has_battery);
  EXPECT_EQ(in.time, 3.5f);

  Notification older, newest;
  older.summary = "old";
  // The newest notification is the last one in live. Its summary is blank, so the app name takes
  // its place; "old" in the result would mean that the wrong end of the list was read.
  newest.summary = "  ";
  newest.app = "Mail";
  app.notes.live = {older, newest};
  app.notes.unread_count = 2;
  app.sys.battery = 87;
  app.sys.headset_battery = HeadsetBattery{"Buds", 40};
  MediaState media;
  media.available = true;
  media.status = "PLAYING";
  media.title = "Song";
  app.media.media = media;
  in = clock_face_inputs(app, UiLang::English, 0);
  EXPECT_EQ(in.notification_text, "Mail");
  EXPECT_EQ(in.unread_count, 2u);
  EXPECT_TRUE(in.has_battery);
  EXPECT_EQ(in.battery_level, 87);
  EXPECT_EQ(in.headset_name, "Buds");
  EXPECT_EQ(in.headset_level, 40);
  // The player's song is already in the state here. It stays out of the inputs until show_media is
  // on in the clock settings too.
  EXPECT_FALSE(in.media_title) << "media are off on the clock";
  app.config.clock.show_media = true;
  in = clock_face_inputs(app, UiLang::English, 0);
  EXPECT_EQ(in.media_title, "Song");
  EXPECT_FALSE(in.media_artist);
  EXPECT_TRUE(in.playing);
  EXPECT_FALSE(in.cover_texture) << "no cover uploaded yet";

  // The uploaded album cover reaches the face, and alone it shows the box.
  app.media.art_texture = 7;
  // A title of blanks counts as none, so from here the cover alone keeps the media part, and
  // playing with it.
  app.media.media->title = " ";
  in = clock_face_inputs(app, UiLang::English, 0);
  EXPECT_EQ(in.cover_texture, texture_id(7));
  EXPECT_FALSE(in.media_title);
  EXPECT_TRUE(in.playing);
  app.media.art_texture = 0;
  EXPECT_FALSE(clock_face_inputs(app, UiLang::English, 0).playing) << "neither a title nor a cover";

  // The title is put back first, which leaves available = false as the reason for it to be
  // missing.
  app.media.media->title = "Song";
  app.media.media->available = false;
  EXPECT_FALSE(clock_face_inputs(app, UiLang::English, 0).media_title);
}

TEST(PillTextColour, ByLuminance) {
  const Palette p = sample_palette();
  EXPECT_EQ(pill_text_colour(rgb(0, 0, 0), p), kWhite);
  EXPECT_EQ(pill_text_colour(rgb(255, 255, 255), p), p.strong);
}

// A face drawn in a headless frame at (100, 50), 800 × 400.
class FaceFrame {
 public:
  // The callback reads local at each call, so a test may set it after construction. It holds this
  // object's address, so a copied or moved FaceFrame would still read the old object.
  FaceFrame() { f.app.services.local_time = [this] { return local; }; }
  // The clock settings and inputs are passed directly and not taken from f.app, so a test states
  // its face in full. Settings outside them, such as viz.enabled, are set on f.app. Each call
  // replaces the draw data that shows() and drawn() read.
  void draw(const ClockCfg& clock, const ClockFaceInputs& in) {
    ui.frame([&] {
      test::begin_fullscreen_window();
      draw_clock_face(ImGui::GetWindowDrawList(), rect, f.app, p, clock, in);
      ImGui::End();
    });
  }
  bool shows(std::string_view text) { return find_drawn_text(ui.draw_data(), text).has_value(); }
  std::optional<ImRect> drawn(Colour c) { return bounds_of_colour(ui.draw_data(), im_colour(c)); }

  test::ImGuiHeadless ui{test::ImGuiHeadless::ThemedFonts{}};
  test::AppFixture f;
  Palette p = sample_palette();
  ImRect rect{ImVec2(100, 50), ImVec2(900, 450)};
  std::optional<std::tm> local;
};

// A missing local time becomes a time of zeros and not an empty face: hour 0 reads 00:00, or 12 am
// in the twelve-hour form, and weekday 0 is "sun".
TEST(ClockFaceDrawn, FailedLocalTimeShowsMidnightOfDayZero) {
  FaceFrame ff;
  ff.local = std::nullopt;
  ClockCfg c;
  c.seconds = false;
  c.battery = false;
  ClockFaceInputs in;
  in.lang = UiLang::English;
  ff.draw(c, in);
  EXPECT_TRUE(ff.shows("00:00"));
  EXPECT_TRUE(ff.shows("sun 00.00.0"));
  c.h24 = false;
  ff.draw(c, in);
  // At this size the space is wider than the probe joins across.
  EXPECT_TRUE(ff.shows("12:00"));
  EXPECT_TRUE(ff.shows("am"));
}

TEST(ClockFaceDrawn, GridFacePlacesAndColours) {
  FaceFrame ff;
  std::tm t{};
  t.tm_hour = 13;
  t.tm_min = 5;
  t.tm_sec = 30;
  t.tm_wday = 1;
  t.tm_mday = 16;
  // std::tm counts months from 0 and years from 1900, so 11 and 124 stand for December 2024.
  t.tm_mon = 11;
  t.tm_year = 124;
  ff.local = t;
  ff.f.app.config.viz.enabled = false;
  ClockCfg c;
  c.caption = "  Berlin  ";
  c.animate = false;
  ClockFaceInputs in;
  in.lang = UiLang::Russian;
  ff.draw(c, in);
  EXPECT_TRUE(ff.shows("13:05:30"));
  EXPECT_TRUE(ff.shows("пн 16.12.2024"));
  EXPECT_TRUE(ff.shows("Berlin"));
  // The background fills the face with the bottom colour.
  const auto bg = ff.drawn(ff.p.bg);
  ASSERT_TRUE(bg);
  EXPECT_EQ(bg->Min, ff.rect.Min);
  EXPECT_EQ(bg->Max, ff.rect.Max);
  // The seconds strip: half the width at 30 s, 2 px high at the bottom.
  const auto strip = ff.drawn(at_strength(ff.p.accent, 0.7f));
  ASSERT_TRUE(strip);
  // 30 of 60 seconds over 800 px is 400 px, from the face's left edge at 100 to 500.
  EXPECT_EQ(strip->Min, ImVec2(100, 448));
  EXPECT_EQ(strip->Max, ImVec2(500, 450));
  // The time sits left, 26 px in.
  const auto time = find_drawn_text(ff.ui.draw_data(), "13:05:30");
  EXPECT_NEAR(time->Min.x, 126, 8);  // the first glyph's side bearing
}

TEST(ClockFaceDrawn, DigitalAnalogAndMinimal) {
  FaceFrame ff;
  std::tm t{};
  t.tm_hour = 9;
  t.tm_min = 41;
  // tm_wday is left at 0, so the lines below say "sun": the weekday comes from that field and is
  // not worked out from the date.
  t.tm_mday = 2;
  t.tm_mon = 0;
  t.tm_year = 125;
  ff.local = t;
  ff.f.app.sys.battery = 55;
  ClockCfg c;
  c.seconds = false;
  ClockFaceInputs in;
  in.lang = UiLang::English;
  in.has_battery = true;
  in.battery_level = 55;

  c.style = "digital";
  ff.draw(c, in);
  EXPECT_TRUE(ff.shows("09:41"));
  EXPECT_TRUE(ff.shows("sun 02.01.2025 · 55%"));

  c.style = "analog";
  ff.draw(c, in);
  EXPECT_FALSE(ff.shows("09:41"));
  EXPECT_TRUE(ff.shows("sun 02.01 55%"));
  // The top colour fills an analog face; its cap is the accent.
  EXPECT_TRUE(ff.drawn(ff.p.bg2).has_value());
  // The bounds take in everything drawn in the plain accent. Their centre is the face's centre,
  // (100 + 900) / 2 by (50 + 450) / 2, as long as nothing to one side uses that colour.
  const auto cap = ff.drawn(ff.p.accent);
  ASSERT_TRUE(cap);
  EXPECT_NEAR(cap->GetCenter().x, 500, 1);
  EXPECT_NEAR(cap->GetCenter().y, 250, 1);

  c.style = "minimal";
  ff.draw(c, in);
  EXPECT_TRUE(ff.shows("09:41"));
  EXPECT_TRUE(ff.shows("sun 02.01.2025"));
  EXPECT_FALSE(ff.shows("55%"));
}

// The full-screen clock's time is drawn from glyphs rasterised at least as
// tall as they show in window pixels, at either zoom; the frame before the
// bake draws it from the atlas.
TEST(ClockFaceDrawn, FullScreenTimeComesFromGlyphsBakedAtItsSize) {
  std::tm t{};
  t.tm_hour = 13;
  t.tm_min = 5;
  t.tm_sec = 30;
  for (float zoom : {1.0f, 1.5f}) {
    for (const char* style : {"grid", "digital", "minimal"}) {
      SCOPED_TRACE(testing::Message() << style << " at zoom " << zoom);
      FaceFrame ff;
      ff.local = t;
      ff.f.app.config.viz.enabled = false;
      // The face shrinks as the zoom grows, so it covers 1280 × 800 window pixels at both; at 1.5
      // it is about 853 × 533 units.
      ff.rect = ImRect(ImVec2(0, 0), ImVec2(1280 / zoom, 800 / zoom));
      // This has to follow the construction of FaceFrame, which brings the headless ImGui, and
      // come before draw, which needs the scale to know the glyph size in window pixels.
      ImGui::GetIO().DisplayFramebufferScale = ImVec2(zoom, zoom);
      ClockCfg c;
      c.style = style;
      ClockFaceInputs in;
      in.lang = UiLang::English;
      ff.draw(c, in);
      EXPECT_TRUE(ff.shows("05"));
      // Baked between frames; the renderer's part is a texture id.
      ASSERT_TRUE(update_big_text());
      big_text_atlas().SetTexID(texture_id(9));
      ff.draw(c, in);
      // The time's glyphs are the only ones this tall (its glyphs stand
      // too far apart for the text probe at this size).
      std::u32string time;
      for (const test::DrawnGlyph& g : test::drawn_glyphs(ff.ui.draw_data())) {
        if (g.max.y - g.min.y < 40) continue;
        time += g.cp;
        // A glyph 60 units tall at zoom 1.5 covers 90 window pixels and so needs at least 89.5
        // texels; the half leaves room for rounding.
        EXPECT_GE(g.texels, (g.max.y - g.min.y) * zoom - 0.5f) << static_cast<char>(g.cp);
      }
      EXPECT_EQ(time, U"13:05:30");
      // The baked glyphs live outside FaceFrame, so they are dropped here for the next round to
      // test a bake of its own.
      forget_big_text();
    }
  }
}

TEST(ClockFaceDrawn, BadgesAndMediaBox) {
  FaceFrame ff;
  ff.local = std::tm{};
  ClockCfg c;
  c.icon = "moon";
  c.show_media = true;
  ClockFaceInputs in;
  in.lang = UiLang::English;
  in.headset_name = "Buds";
  in.headset_level = 40;
  in.unread_count = 3;
  in.media_title = "Song";
  in.media_artist = "Band";
  ff.draw(c, in);
  EXPECT_TRUE(ff.shows("40% · Buds"));
  EXPECT_TRUE(ff.shows("3"));
  EXPECT_TRUE(ff.shows("Song"));
  EXPECT_TRUE(ff.shows("Band"));
  EXPECT_TRUE(ff.shows("\xee\x80\x99"));  // the music glyph stands in for the cover
  EXPECT_TRUE(ff.shows("\xee\xbd\x9e"));  // the moon icon

  // Nothing in the corner for an unknown icon name with both items off.
  c.icon = "nothing-known";
  // The inputs still hold the headset, the count and the song, so the switches alone must keep
  // them off the face.
  c.show_headset = false;
  c.show_notifications = false;
  c.show_media = false;
  ff.draw(c, in);
  EXPECT_FALSE(ff.shows("Buds"));
  EXPECT_FALSE(ff.drawn(at_alpha(ff.p.bg, 210)).has_value());
}

}  // namespace
}  // namespace vtl
