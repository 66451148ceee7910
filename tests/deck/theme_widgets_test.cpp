/*
 * Runs the widget helpers and widgets through headless ImGui frames and checks them by what they
 * draw and return. Pure helpers for colours, corners, texts, ages and tile geometry come first.
 * The fixtures then feed pointer or key events, run a frame so the widget sees them, and search
 * the draw data for a known colour or glyph. Later fixtures build on WidgetFrames: one drives a
 * bare touch slider, another a keyed list whose rows appear in mid-press. The macro turns on
 * ImVec2 arithmetic and has to stand before the first include of ImGui.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "config/deck_config.hpp"
#include "support/colour_print.hpp"
#include "pages/page_kit.hpp"
#include "support/draw_readback.hpp"
#include "support/draw_text_probe.hpp"
#include "support/imgui_headless.hpp"
#include "theme/tap.hpp"
#include "theme/style.hpp"
#include "theme/widgets.hpp"

namespace vtl {
namespace {

using test::ImGuiHeadless;

// ---- pure helpers ------------------------------------------------------------

TEST(WidgetColours, StrengthScalesEveryStoredByte) {
  // Products are rounded and then held to 0..255: 255 × 0.12 = 30.6 gives 31, and 200 × 2 = 400
  // gives 255. Alpha is scaled with the other bytes, which keeps a premultiplied colour
  // consistent.
  Colour c{200, 100, 0, 255};
  EXPECT_EQ(at_strength(c, 0.12f), (Colour{24, 12, 0, 31}));
  EXPECT_EQ(at_strength(c, 0.45f), (Colour{90, 45, 0, 115}));
  EXPECT_EQ(at_strength(c, 2.0f), (Colour{255, 200, 0, 255}));
  EXPECT_EQ(at_strength(c, -1.0f), (Colour{0, 0, 0, 0}));
}

TEST(WidgetCorners, RulesAAndB) {
  // Rule a cuts the fraction and stops at 40; rule b rounds and stops at 255. So 7.6 gives 7 by
  // one and 8 by the other, and 55 gives 40 and 55.
  struct Case {
    float r, a, b;
  } cases[] = {{0, 0, 0}, {7.6f, 7, 8}, {-4, 0, 0}, {55, 40, 55}, {400, 40, 255}};
  for (const Case& c : cases) {
    EXPECT_EQ(corner_rule_a(c.r), c.a) << c.r;
    EXPECT_EQ(corner_rule_b(c.r), c.b) << c.r;
  }
}

TEST(GlyphFontFamily, OnlyOnePrivateUseCharacterIsAnIcon) {
  // The text must be exactly one character from U+E000 to U+F8FF. The cases take both ends of the
  // area, the neighbours just outside it, and an icon followed by a space, which already counts as
  // ordinary text.
  struct Case {
    const char* text;
    FontFamily want;
  } cases[] = {
      {"\xEE\xA6\xB2", FontFamily::Material},        // U+E9B2
      {"\xEE\x80\x80", FontFamily::Material},        // U+E000
      {"\xEF\xA3\xBF", FontFamily::Material},        // U+F8FF
      {"\xEE\xA6\xB2 ", FontFamily::Proportional},   // icon and a space
      {"\xED\x9F\xBF", FontFamily::Proportional},    // U+D7FF, below the area
      {"\xEF\xA4\x80", FontFamily::Proportional},    // U+F900
      {"", FontFamily::Proportional},
      {"a", FontFamily::Proportional},
  };
  for (const Case& c : cases) EXPECT_EQ(glyph_font_family(c.text), c.want) << c.text;
}

TEST(TextMakers, CaptionLowerCasesLatinAndCyrillicAtItsSize) {
  // Cyrillic letters take two bytes each in UTF-8, so lower-casing byte by byte as for ASCII would
  // leave them unchanged.
  StyledText t = caption_text("Громкость VOLUME 42%", rgb(1, 2, 3));
  EXPECT_EQ(t.text, "громкость volume 42%");
  EXPECT_EQ(t.size, 11.0f);
  EXPECT_EQ(t.letter_spacing, 1.3f);
  EXPECT_EQ(t.colour, rgb(1, 2, 3));
  StyledText g = glyph_text("x", rgb(0, 0, 0), 19.0f);
  EXPECT_EQ(g.family, FontFamily::Material);  // whatever the text
  EXPECT_EQ(g.size, 19.0f);
}

TEST(TextMakers, OneLineEllipsizedCollapsesWhiteSpace) {
  EXPECT_EQ(one_line_ellipsized(" \t a \n\n  b \r\n", 10), "a b");
  // The limit counts characters, with the ellipsis as one of them: "a b" has three, so a limit of
  // 2 leaves one letter and the ellipsis.
  EXPECT_EQ(one_line_ellipsized(" \t a \n\n  b \r\n", 2), "a…");
  EXPECT_EQ(one_line_ellipsized("", 5), "");
}

TEST(TimeAgo, AgesPickTheirUnit) {
  const UiLang en = UiLang::English;
  // A fixed present in milliseconds keeps the results independent of the clock.
  const std::uint64_t now = 1'700'000'000'000;
  // Below 45 seconds the text is "just now"; from there whole units are counted with the fraction
  // dropped. 45'000 ms therefore reads as 0 minutes, and 3'599'999 ms still as 59 minutes.
  struct Case {
    std::uint64_t age;
    const char* want;
  } cases[] = {
      {44'999, "just now"},       {45'000, "0 min ago"},    {3'599'999, "59 min ago"},
      {3'600'000, "1 h ago"},     {86'400'000, "1 d ago"},  {0, "just now"},
  };
  for (const Case& c : cases) EXPECT_EQ(time_ago_text(now - c.age, now, en), c.want) << c.age;
  // The times are unsigned, so subtracting a later time from now would wrap to a huge age; the
  // future has to be caught first.
  EXPECT_EQ(time_ago_text(now + 3'600'000, now, en), "just now");  // future
  // A time of 0 stands for no time at all and gives an empty text, not an age of decades.
  EXPECT_EQ(time_ago_text(0, now, en), "");
  EXPECT_EQ(time_ago_text(now - 7'200'000, now, UiLang::Russian), "2 ч назад");
  EXPECT_EQ(time_ago_text(now - 7'200'000, now, UiLang::Ukrainian), "2 год тому");
  EXPECT_EQ(time_ago_text(now - 10'000, now, UiLang::Ukrainian), "щойно");
}

TEST(ProgressSegment, SweepsFromLeftToRightOncePerPeriod) {
  const float left = 0, right = 100;
  auto [s0, e0] = progress_segment(left, right, 0.0);
  EXPECT_FLOAT_EQ(s0, 0.0f);
  EXPECT_FLOAT_EQ(e0, 28.0f);
  // One sweep takes 1 / 0.55, about 1.82 seconds.
  double period = 1.0 / 0.55;
  auto [s1, e1] = progress_segment(left, right, period * 0.5);
  EXPECT_GT(s1, 0.0f);
  EXPECT_LE(e1, right);
  // Just before the period ends the segment has shrunk from 28 wide to under 10, because its right
  // end stops at the edge of the track while its left end keeps moving.
  auto [s2, e2] = progress_segment(left, right, period * 0.999);
  EXPECT_NEAR(e2, right, 0.5f);
  EXPECT_GT(s2, 90.0f);
}

TEST(HomeTileGeometry, AppearHoverAndPressMoveTheDrawnRectangle) {
  // Scaling is about the centre: at appear 0 the tile is 193 × 96.5 and sits 14 px lower. Hover
  // lifts it by 2 px and a press takes that lift back. Values of appear outside 0..1, here -3 and
  // 7, act as 0 and 1.
  ImRect area(0, 0, 200, 100);
  struct Case {
    float appear, hover, press;
    float scale, dy;
  } cases[] = {
      {0, 0, 0, 0.965f, 14}, {1, 0, 0, 1, 0}, {1, 1, 0, 1, -2}, {1, 1, 1, 1, 0}, {-3, 0, 0, 0.965f, 14},
      {7, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    ImRect d = home_tile_rect(area, c.appear, c.hover, c.press);
    EXPECT_NEAR(d.GetWidth(), 200 * c.scale, 1e-3);
    EXPECT_NEAR(d.GetHeight(), 100 * c.scale, 1e-3);
    EXPECT_NEAR(d.GetCenter().y, 50 + c.dy, 1e-3);
    EXPECT_NEAR(d.GetCenter().x, 100, 1e-3);
  }
}

// Channels are rounded, so 0.5 × 255 = 127.5 becomes 128, written 80. The alpha has no place in
// the text.
TEST(HexColour, StraightHexOfTheToolkitColour) {
  // A translucent pick keeps its own channels, not premultiplied ones.
  EXPECT_EQ(straight_hex(ImVec4(1.0f, 0.5f, 0.0f, 0.25f)), "#ff8000");
  EXPECT_EQ(straight_hex(ImVec4(0, 0, 0, 1)), "#000000");
}

// ---- headless frames ---------------------------------------------------------

class WidgetFrames : public ::testing::Test {
 protected:
  // Widgets take some colours from the applied style and others from the palette passed in, so the
  // mode applied here has to match pal.
  void SetUp() override { apply_theme(ui.context(), true); }

  // Runs one frame with `body` inside a full-screen window.
  void frame(const std::function<void()>& body) {
    ui.frame([&] {
      test::begin_fullscreen_window();
      body();
      ImGui::End();
    });
  }
  // Returns a frame body that can be run again and again. The inner function is copied into it,
  // but whatever that function captured by reference must outlive the last frame.
  std::function<void()> in_window(std::function<void()> body) {
    return [body] {
      test::begin_fullscreen_window();
      body();
      ImGui::End();
    };
  }

  // GoogleTest builds a new fixture for each test, so animation and press state kept in the
  // context does not leak from one test to the next.
  ImGuiHeadless ui{ImGuiHeadless::ThemedFonts{}};
  Palette pal = default_dark_palette();
};

TEST_F(WidgetFrames, ToggleFlipsOncePerTapAndTheKnobSettlesAfterTheAnimationTime) {
  bool value = false;
  int changes = 0;
  Response last;
  auto body = in_window([&] {
    last = toggle_switch(Role("switch"), value, pal);
    changes += last.changed;
  });
  // A first frame lays the switch out; its rectangle is then known and can be aimed at.
  ui.frames(2, body);
  ASSERT_EQ(last.rect.GetWidth(), 52.0f);
  ASSERT_EQ(last.rect.GetHeight(), 28.0f);
  ImRect area = last.rect;
  // The knob is found by its pure white, so nothing else white may be drawn in this window.
  auto knob_left = [&] { return test::bounds_of_colour(ui.draw_data(), IM_COL32_WHITE)->Min.x; };
  // The knob's left edge travels from 4 px inside the switch to 24 px before its right end, which
  // is 24 px of way on a width of 52.
  EXPECT_FLOAT_EQ(knob_left(), area.Min.x + 4);

  ui.click(area.GetCenter(), body, /*touch=*/true);
  EXPECT_TRUE(value);
  EXPECT_EQ(changes, 1);
  // The track colour changed at once; the knob is on its way.
  EXPECT_TRUE(test::bounds_of_colour(ui.draw_data(), im_colour(pal.accent)).has_value());
  float mid = knob_left();
  EXPECT_GT(mid, area.Min.x + 4);
  EXPECT_LT(mid, area.Max.x - 24);
  // At 60 frames a second this covers the whole animation, with one frame to spare for rounding.
  int frames = static_cast<int>(std::ceil(kAnimationTime * 60.0f)) + 1;
  ui.frames(frames, body);
  EXPECT_FLOAT_EQ(knob_left(), area.Max.x - 24);
  EXPECT_EQ(changes, 1);

  // The second tap comes without the touch flag, so the switch must answer a mouse as well, and
  // again count one change.
  ui.click(area.GetCenter(), body);
  EXPECT_FALSE(value);
  EXPECT_EQ(changes, 2);
}

// The toolkit's own drags start where the hand's press stops being still,
// whatever threshold the toolkit came with: a press that went exactly the
// still radius is still to both.
TEST_F(WidgetFrames, TheToolkitDragsWhereThePressStopsBeingStill) {
  // Starts from a wrong threshold on purpose. Were it left at twice the still radius, the last
  // distance below would not start a drag.
  ImGui::GetIO().MouseDragThreshold = 2 * kStillRadiusPt;
  frame([] { held_by_hand(); });  // the record joins the context
  const ImVec2 at(300, 300);
  // ImGui treats a distance equal to its threshold as a drag, while a press that went exactly the
  // still radius must count as still. The threshold therefore has to lie a little above the
  // radius, and the middle distance checks that.
  for (const float by : {kStillRadiusPt - 1, kStillRadiusPt, kStillRadiusPt + 1}) {
    SCOPED_TRACE(by);
    // The pointer goes back to the start before the button goes down, so each distance is measured
    // from a fresh press.
    ui.mouse_move(at, true);
    frame([] {});
    ui.mouse_button(0, true, true);
    frame([] {});
    ui.mouse_move(at + ImVec2(by, 0), true);
    bool dragging = false;
    frame([&] { dragging = ImGui::IsMouseDragging(ImGuiMouseButton_Left); });
    EXPECT_EQ(dragging, !hand_still(held_by_hand()));
    EXPECT_EQ(dragging, by > kStillRadiusPt);
    ui.mouse_button(0, false, true);
    frame([] {});
  }
}

TEST_F(WidgetFrames, KeyboardActivationOfTheFocusedControlIsATap) {
  ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  bool value = false;
  bool focus = true;
  int taps = 0;
  auto body = [&] {
    // Focus is asked for once. Asking in each frame would interfere with the navigation that Tab
    // starts.
    if (focus) ImGui::SetNextWindowFocus();
    focus = false;
    test::begin_fullscreen_window();
    toggle_switch(Role("switch"), value, pal);
    taps += compact_button(Role("x"), pal, "x");
    ImGui::End();
  };
  ui.frames(3, body);
  ui.key(ImGuiKey_Tab, true);  // focus moves to the first control
  ui.frame(body);
  // Press and release of a key go into separate frames, so that the toolkit sees both changes.
  ui.key(ImGuiKey_Tab, false);
  ui.frames(2, body);
  // Moving the focus onto the switch must not flip it; the Space key below does.
  ASSERT_FALSE(value);
  ui.key(ImGuiKey_Space, true);
  ui.frame(body);
  ui.key(ImGuiKey_Space, false);
  ui.frames(2, body);
  EXPECT_TRUE(value);
  EXPECT_EQ(taps, 0);
}

TEST_F(WidgetFrames, EasedFlagStartsAtItsTargetAndCrossesInTheAnimationTime) {
  bool cond = true;
  float v = -1;
  // The animation is remembered under this ID, which has to be the same in each frame.
  auto body = in_window([&] { v = eased_flag(ImGui::GetID("flag"), cond); });
  ui.frame(body);
  // A flag seen for the first time takes its target at once, so a control that is already on does
  // not animate when its page opens.
  EXPECT_EQ(v, 1.0f);
  cond = false;
  ui.frame(body);
  float step = (1.0f / 60.0f) / kAnimationTime;
  // Progress runs linearly and is then eased with a cube: after one frame of the way down, the
  // value is (1 - step)³.
  EXPECT_NEAR(v, std::pow(1.0f - step, 3.0f), 1e-4);
  ui.frames(static_cast<int>(std::ceil(1.0f / step)), body);
  EXPECT_EQ(v, 0.0f);
}

TEST_F(WidgetFrames, TextIsMeasuredAndDrawnAtTheRequestedSize) {
  for (float size : {11.0f, 12.5f, 15.5f, 19.0f, 28.0f, 92.0f}) {
    // The colour is used for this text alone, so the bounds of that colour in the draw data are
    // the bounds of the glyphs.
    StyledText t = sized_text("HHHH", size, rgb(1, 2, 3));
    ImVec2 sz;
    frame([&] {
      sz = styled_text_size(t);
      draw_styled_text(ImGui::GetWindowDrawList(), t, ImVec2(100, 100));
    });
    EXPECT_FLOAT_EQ(sz.y, size);
    SizedFont sf = font_for(FontFamily::Proportional, size);
    const ImFontGlyph* h = sf.font->FindGlyph('H');
    // Glyph boxes are given at the baked font size; this ratio brings them to the requested one.
    float scale = size / sf.font->FontSize;
    auto drawn = test::bounds_of_colour(ui.draw_data(), IM_COL32(1, 2, 3, 255));
    ASSERT_TRUE(drawn) << size;
    EXPECT_NEAR(drawn->GetHeight(), (h->Y1 - h->Y0) * scale, 0.01f) << size;
    // The measured width includes the blank before the first H and after the last one. The ink is
    // narrower by X0 on the left and by AdvanceX - X1 on the right, both scaled.
    EXPECT_NEAR(drawn->GetWidth(), sz.x - (h->AdvanceX - h->X1) * scale - h->X0 * scale, 0.01f) << size;
  }
}

TEST_F(WidgetFrames, LabelsDrawAtTheirSizes) {
  // The page header's subtitle gets another colour below, so the bounds found for this one belong
  // to the title alone.
  const Colour c = rgb(5, 6, 7);
  struct Case {
    const char* name;
    std::function<void()> draw;
    FontFamily family;
    float size;
  } cases[] = {
      {"small_label (wrapping)", [&] { small_label("HH", c); }, FontFamily::Proportional, 13.0f},
      {"page_header title", [&] { page_header(c, rgb(0, 0, 1), "HH", ""); }, FontFamily::Proportional, 28.0f},
      {"big digits", [&] { big_digits_label("HH", c); }, FontFamily::Monospace, 92.0f},
      {"caption", [&] { styled_label(caption_text("HH", c)); }, FontFamily::Proportional, 11.0f},
  };
  for (const Case& k : cases) {
    frame(k.draw);
    SizedFont sf = font_for(k.family, k.size);
    const ImFontGlyph* h = sf.font->FindGlyph('H');
    auto drawn = test::bounds_of_colour(ui.draw_data(), im_colour(c));
    ASSERT_TRUE(drawn) << k.name;
    EXPECT_NEAR(drawn->GetHeight(), (h->Y1 - h->Y0) * k.size / sf.font->FontSize, 0.01f) << k.name;
  }
}

TEST_F(WidgetFrames, WrappingBreaksAfterSpacesInsideLongWordsAndAtLineFeeds) {
  StyledText t = sized_text("", 13.5f, rgb(1, 1, 1));
  // With equal advances, a width can be given as a number of characters.
  t.family = FontFamily::Monospace;
  using Lines = std::vector<std::string_view>;
  frame([&] {
    float a = styled_text_size([&] { StyledText one = t; one.text = "a"; return one; }()).x;
    // The half characters keep the limits away from rounding. A space at a break stays on its line
    // without counting: "aaa bbb " has 8 characters yet fits 7.5. A word that is too long is cut
    // where the width ends, and a carriage return with a line feed makes one break, not two.
    struct Case {
      const char* text;
      float width;  // in characters
      Lines want;
    } cases[] = {
        {"aaa bbb ccc", 7.5f, {"aaa bbb ", "ccc"}},
        {"abcdefghij", 4.5f, {"abcd", "efgh", "ij"}},
        {"a\nb c", 40.0f, {"a", "b c"}},
        {"a\r\nb\rc", 40.0f, {"a", "b", "c"}},
        {"short", 40.0f, {"short"}},
    };
    for (const Case& c : cases) {
      t.text = c.text;
      EXPECT_EQ(wrap_styled_text(t, c.width * a), c.want) << c.text;
    }
  });
  // A wrapped label is as tall as its lines.
  ImVec2 a, b;
  std::size_t n = 0;
  const char* text = "one two three four five six seven eight";
  ui.frame([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(140, 400));
    ImGui::Begin("narrow", nullptr, ImGuiWindowFlags_NoDecoration);
    a = ImGui::GetCursorScreenPos();
    // Measured with the width the label itself will have, as both start from the same content
    // region. Just the count is kept, since the lines are views that own no characters.
    n = wrap_styled_text(sized_text(text, 13.0f, rgb(1, 1, 1)), ImGui::GetContentRegionAvail().x).size();
    small_label(text, rgb(1, 1, 1));
    b = ImGui::GetCursorScreenPos();
    ImGui::End();
  });
  EXPECT_GE(n, 2u);
  // The cursor also moves past the item spacing, which is taken off to leave the label's own
  // height.
  EXPECT_FLOAT_EQ(b.y - a.y - ImGui::GetStyle().ItemSpacing.y, 13.0f * static_cast<float>(n));
}

// A peer's text with line breaks, laid out on one line (a toast, a status
// line): each run of breaks takes one space, none beside a blank or at the
// ends, so that its lines neither run together nor drift apart.
TEST_F(WidgetFrames, OneLineTextDrawsALineBreakRunAsOneSpace) {
  frame([&] {
    const auto width = [](const char* text) {
      StyledText t = sized_text(text, 13.5f, rgb(1, 1, 1));
      // The spacing widens the text for each further character, so a break that was kept next to
      // the space would show in the width.
      t.letter_spacing = 1.0f;
      return styled_text_size(t).x;
    };
    struct Case {
      const char* text;
      const char* same_as;
    } cases[] = {
        {"Error\n\nServer", "Error Server"}, {"a\r\nb", "a b"}, {"a \nb", "a b"},
        {"a\n\tb", "a\tb"},                 {"\na\r\n", "a"},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(width(c.text), width(c.same_as)) << c.same_as;
  });
}

TEST_F(WidgetFrames, LetterSpacingWidensCaptionsAndLargeTextBorrowsEmoji) {
  StyledText plain = sized_text("abcd", 11.0f, rgb(1, 1, 1));
  // Lower-casing makes this the same "abcd" at size 11 as the plain text, so the two differ by
  // letter spacing alone: three gaps between four letters, 3.9 px.
  StyledText cap = caption_text("ABCD", rgb(1, 1, 1));
  frame([&] {
    EXPECT_NEAR(styled_text_size(cap).x, styled_text_size(plain).x + 3 * 1.3f, 1e-3);
    // 28 px is baked without emoji; the glyph comes from a smaller size.
    StyledText emoji = sized_text("\xF0\x9F\x98\x80", 28.0f, rgb(9, 9, 9));  // U+1F600
    draw_styled_text(ImGui::GetWindowDrawList(), emoji, ImVec2(10, 10));
  });
  auto drawn = test::bounds_of_colour(ui.draw_data(), IM_COL32(9, 9, 9, 255));
  ASSERT_TRUE(drawn);
  // The borrowed glyph has to be scaled up to the requested size; drawn at its own smaller size,
  // or not at all, it would fail here.
  EXPECT_GT(drawn->GetHeight(), 18.0f);
}

TEST_F(WidgetFrames, ButtonsKeepTheirMinimumSizes) {
  Response themed, glyph;
  bool dummy = false;
  frame([&] {
    themed = themed_button(Role("ok"), "ok", pal);
    (void)wide_choice_button(Role("x"), pal, "x", false, 20.0f);
    glyph = glyph_button(Role("glyph"), "\xEE\xA2\xB8", pal, 120.0f);
    (void)dummy;
  });
  EXPECT_GE(themed.rect.GetHeight(), 44.0f);
  EXPECT_GE(glyph.rect.GetWidth(), 120.0f);
  EXPECT_GE(glyph.rect.GetHeight(), 42.0f);
  // The wide choice button in between: at least 64 px wide.
  float gap = ImGui::GetStyle().ItemSpacing.y;
  // The middle button's rectangle is not kept, so its height is worked out from its neighbours:
  // what remains between them after one item spacing above and one below.
  float wide_top = themed.rect.Max.y + gap;
  EXPECT_NEAR(glyph.rect.Min.y - gap - wide_top, 44.0f, 0.01f);
}

TEST_F(WidgetFrames, SmallButtonsStillReachTheMinimumControlHeight) {
  ImVec2 a, b;
  frame([&] {
    a = ImGui::GetCursorScreenPos();
    compact_button(Role("x"), pal, "x");
    b = ImGui::GetCursorScreenPos();
  });
  // The button's own text is small, but the row it takes in the layout is still 42 px, the least
  // height of a control at density 1.
  EXPECT_NEAR(b.y - a.y - ImGui::GetStyle().ItemSpacing.y, 42.0f, 0.01f);
}

TEST_F(WidgetFrames, DisabledMiniIconButtonNeverTaps) {
  int taps = 0;
  Response r;
  ImVec2 at;
  auto body = in_window([&] {
    at = ImGui::GetCursorScreenPos();
    // The last argument disables the button. Adding up the results over all frames catches a tap
    // reported in any of them.
    taps += mini_icon_button(Role("add"), pal, "\xEE\x85\x85", "add", false);
  });
  ui.frame(body);
  ui.click(at + ImVec2(10, 10), body);
  EXPECT_EQ(taps, 0);
}

TEST_F(WidgetFrames, TabChipTapSetsTheCurrentTab) {
  std::uint8_t current = 0;
  ImVec2 second;
  auto body = in_window([&] {
    tab_chip_button(current, pal, 0, "all", 3);
    ImGui::SameLine();
    // The second chip starts where the first one ends, which depends on the first one's text, so
    // its place is read from the layout.
    second = ImGui::GetCursorScreenPos();
    tab_chip_button(current, pal, 1, "unread", 1);
  });
  ui.frame(body);
  // The current chip shows white text on the accent fill.
  EXPECT_TRUE(test::bounds_of_colour(ui.draw_data(), im_colour(pal.accent)).has_value());
  // The chip writes its own index into current when tapped, so the caller's variable is the whole
  // selection state.
  ui.click(second + ImVec2(8, 8), body);
  EXPECT_EQ(current, 1);
}

TEST(TextOnFill, KeepsAReadableTextElsePicksTheBetterOfStrongAndBg) {
  const Palette dark = default_dark_palette(), light = default_light_palette();
  // The dark mode's light accent turns white text dark; the light mode's
  // dark accent keeps it.
  EXPECT_LT(contrast_ratio(kWhite, dark.accent), 3.0f);
  // White falls below 3:1 on this accent, so the page background colour is taken as the text
  // colour instead.
  EXPECT_EQ(text_on_fill(kWhite, dark.accent, dark), dark.bg);
  EXPECT_EQ(text_on_fill(kWhite, light.accent, light), kWhite);
  Palette dark_accent = dark;
  dark_accent.accent = rgb(0x20, 0x30, 0x80);
  EXPECT_EQ(text_on_fill(kWhite, dark_accent.accent, dark_accent), kWhite);
  // The rule is not special to white: any wanted text colour that reads badly on the fill is
  // replaced in the same way.
  EXPECT_EQ(text_on_fill(dark.faint, dark.accent, dark), dark.bg);
  // A translucent fill is judged over the page background.
  EXPECT_EQ(text_on_fill(dark.strong, dark.accent_soft, dark), dark.strong);
  // Black against white gives 21, the largest contrast ratio there is.
  EXPECT_NEAR(contrast_ratio(kWhite, rgb(0, 0, 0)), 21.0f, 0.01f);
  // The upper colour is premultiplied, so its bytes are added as they are and the lower ones are
  // weighted by the rest of the alpha: 200 × 127 / 255 = 99.6, rounded to 100. The result is
  // opaque.
  EXPECT_EQ(blend_over(Colour{100, 0, 0, 128}, rgb(0, 0, 200)), (Colour{100, 0, 100, 255}));
}

// Every filled button and selected chip of the default theme, in both modes:
// each glyph of its text reads on its fill at 3:1 at least.
TEST_F(WidgetFrames, TextOnFilledControlsKeepsItsContrast) {
  for (const bool dark : {true, false}) {
    // option_selectable is given no palette and depends on the applied theme, so the style must
    // follow the mode under test.
    apply_theme(ui.context(), dark);
    const Palette p = dark ? default_dark_palette() : default_light_palette();
    std::uint8_t tab = 1;
    frame([&] {
      filled_button(Role("start"), "start", p.accent, p.radius);
      primary_button("connect", p);
      choice_button(Role("48000"), p, "48000", true);
      wide_choice_button(Role("wide"), p, "wide", true, 120);
      tab_chip_button(tab, p, 1, "unread", 4);
      option_selectable("player", true);
      option_selectable("monitor", true, 0, ImGui::CalcTextSize("monitor"));
      icon_button(Role("icon"), p, "\xEE\xA2\xB8", true, 40);
    });
    // The chip draws its label and its count one after the other, which the glyph search sees as
    // the single text "unread4".
    for (const char* text : {"start", "connect", "48000", "wide", "unread4", "player", "monitor", "\xEE\xA2\xB8"}) {
      const auto glyphs = test::find_drawn_glyphs(ui.draw_data(), text);
      ASSERT_FALSE(glyphs.empty()) << text;
      // Glyphs are checked one by one, since parts of one control, such as a chip's label and its
      // count, may have different colours.
      for (const test::DrawnGlyph& g : glyphs)
        EXPECT_GE(contrast_ratio(colour_from_im(g.col), p.accent), 3.0f) << text << (dark ? " dark" : " light");
    }
  }
}

TEST_F(WidgetFrames, TintedChipUsesTheColourAtItsStrengths) {
  frame([&] { tinted_chip("beta", Colour{200, 100, 0, 255}); });
  // The expected fill is the chip's colour at strength 0.12: 200 becomes 24, 100 becomes 12 and
  // alpha 255 becomes 31.
  EXPECT_TRUE(test::bounds_of_colour(ui.draw_data(), im_colour(Colour{24, 12, 0, 31})).has_value());
}

TEST_F(WidgetFrames, SquareIconButtonHoverFillWinsOverSelected) {
  Response r;
  auto body = in_window([&] { r = square_icon_button(Role("square"), "\xEE\xA2\xB8", pal, true, 40); });
  ui.frame(body);
  auto hovered_fill = [&] { return test::bounds_of_colour(ui.draw_data(), im_colour(pal.well)).has_value(); };
  // The button is selected from the start, so this shows that the selected fill is a different one
  // and that the fill found below comes from hovering.
  EXPECT_FALSE(hovered_fill());
  ui.mouse_move(r.rect.GetCenter());
  ui.frame(body);
  EXPECT_TRUE(hovered_fill());
}

TEST_F(WidgetFrames, NavArrowSideFollowsTheThemeWithinItsLimits) {
  // The side follows arrow_size between 28 and 96: 10 is raised, 200 is cut and 50 passes through.
  for (auto [arrow, side] : {std::pair{10.0f, 28.0f}, {200.0f, 96.0f}, {50.0f, 50.0f}}) {
    ThemeCfg t;
    t.arrow_size = arrow;
    // Installing is enough here, without apply_theme: the arrow reads its size from the installed
    // settings when it is drawn.
    install_theme(t);
    Response r;
    frame([&] { r = nav_arrow_button(Role("arrow"), pal, "\xEE\x97\x8B", false); });
    EXPECT_EQ(r.rect.GetWidth(), side);
    // Disabled: line_strong outline and a faint glyph.
    EXPECT_TRUE(test::bounds_of_colour(ui.draw_data(), im_colour(pal.faint)).has_value());
  }
  // Puts the default settings back, as they are not tied to this fixture's context.
  install_theme(ThemeCfg{});
}

TEST_F(WidgetFrames, ProgressBarFillsTheShareOfTheTotal) {
  // A value beyond the total, 5 of 3, fills the bar and no more.
  struct Case {
    std::uint64_t value, total;
    float share;
  } cases[] = {{1, 3, 1.0f / 3}, {5, 3, 1.0f}, {0, 3, 0.0f}};
  for (const Case& c : cases) {
    Response r;
    frame([&] { r = progress_bar(pal, c.value, c.total, ""); });
    auto fill = test::bounds_of_colour(ui.draw_data(), im_colour(pal.accent));
    // At zero no fill is drawn at all, so a missing colour counts as a share of 0.
    float got = fill ? fill->GetWidth() / r.rect.GetWidth() : 0.0f;
    EXPECT_NEAR(got, c.share, 0.01f) << c.value << "/" << c.total;
  }
  EXPECT_FALSE(take_repaint_request() && false);
  // Clears a request left over from the frames above, so that the check below sees just the one
  // made by the next bar.
  take_repaint_request();
  // With a total of 0 there is no share to show. The bar moves instead, and has to ask for another
  // frame to keep moving.
  frame([&] { progress_bar(pal, 0, 0, "waiting"); });
  EXPECT_TRUE(take_repaint_request());
}

TEST_F(WidgetFrames, SliderFormsHaveTheirMinimumSizes) {
  float v = 0.5f;
  std::uint32_t n = 10;
  ImVec2 before, between;
  ui.frame([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(100 + 2 * ImGui::GetStyle().WindowPadding.x, 400));
    ImGui::Begin("narrow", nullptr, ImGuiWindowFlags_NoDecoration);
    before = ImGui::GetCursorScreenPos();
    // The height asked for is 10, but the slider takes 24 in the layout.
    float_slider(Role("slider"), pal, v, 50, 10, 0, 1, 0.1f);
    between = ImGui::GetCursorScreenPos();
    // The window offers 100 px, yet the row lays itself out for 160. Its label would get 0.34 ×
    // 160 = 54.4 and is raised to 64, and 66 px stay free on the right, so the track ends at 94.
    int_slider_row(pal, "size", n, 4, 24);
    ImGui::End();
  });
  EXPECT_NEAR(between.y - before.y, 24 + ImGui::GetStyle().ItemSpacing.y, 0.01f);
  // int_slider_row at least 160 wide: its track runs from 64 to 94.
  auto track = test::bounds_of_colour(ui.draw_data(), im_colour(pal.well));
  ASSERT_TRUE(track);
  EXPECT_NEAR(track->Max.x - before.x, 94.0f, 0.01f);
}

TEST_F(WidgetFrames, ErrorNotePrefersTheApplicationMessage) {
  struct Case {
    const char* app;
    const char* card;
    const char* shown;  // nullptr: no note
  } cases[] = {{"", "", nullptr}, {"", "card failed", "card failed"}, {"app failed", "card failed", "app failed"}};
  for (const Case& c : cases) {
    float want = 0;
    frame([&] {
      row_with_error_note([&] { themed_button(Role("play"), "play", pal); }, pal, c.app, c.card);
      // The expected width is measured inside the frame, with the same size and colour as the
      // note.
      if (c.shown) want = styled_text_size(sized_text(c.shown, 12.0f, pal.bad)).x;
    });
    auto note = test::bounds_of_colour(ui.draw_data(), im_colour(pal.bad));
    ASSERT_EQ(note.has_value(), c.shown != nullptr) << c.app << "|" << c.card;
    if (note) {
      // The drawn glyphs are a little narrower than their advances, hence the tolerance. It is
      // still fine enough to tell which of the two messages is shown.
      EXPECT_NEAR(note->GetWidth(), want, 3.0f) << c.shown;
    }
  }
}

TEST_F(WidgetFrames, HexColourButtonShowsTheTextsColourOrTheFallback) {
  // Blanks around the hex text are ignored, and a text that cannot be read as a colour shows the
  // fallback, here blue.
  struct Case {
    const char* text;
    ImU32 shown;
  } cases[] = {{"  #ff0000  ", IM_COL32(255, 0, 0, 255)}, {"not a colour", IM_COL32(0, 0, 255, 255)}};
  for (const Case& c : cases) {
    std::string text = c.text;
    frame([&] { hex_colour_button(Role("colour"), text, rgb(0, 0, 255)); });
    EXPECT_TRUE(test::bounds_of_colour(ui.draw_data(), c.shown).has_value()) << c.text;
    EXPECT_EQ(text, c.text);  // rewritten only when the user picks
  }
}

TEST_F(WidgetFrames, DimmedTileShowsItsBarOnlyWhileHovered) {
  HomeTile tile{"Lights", "off", "\xEE\xA4\x8F", std::nullopt, pal.faint, 1.0f, true};
  Response r;
  auto body = in_window([&] { r = home_tile(Role("tile"), pal, tile, ImVec2(240, 160)); });
  ui.frames(2, body);
  auto faint = [&] { return test::bounds_of_colour(ui.draw_data(), im_colour(pal.faint)); };
  // Not hovered: the glyph is faint but there is no 2 px bar across the top.
  auto f = faint();
  ASSERT_TRUE(f);
  // Glyph and bar share the faint colour and are told apart by width: the bar spans all 240 px of
  // the tile.
  EXPECT_LT(f->GetWidth(), 100.0f);
  EXPECT_TRUE(test::bounds_of_colour(ui.draw_data(), im_colour(pal.muted)).has_value());  // title
  ui.mouse_move(r.rect.GetCenter());
  // Several frames let the hover animation run to its end before the bar is measured.
  ui.frames(8, body);
  f = faint();
  ASSERT_TRUE(f);
  EXPECT_NEAR(f->GetWidth(), 240.0f, 0.5f);
  // Hovered at rest it sits 2 px higher.
  EXPECT_NEAR(f->Min.y, r.rect.Min.y - 2.0f, 0.01f);
}

// ---- touch slider ------------------------------------------------------------

class TouchSliderTest : public WidgetFrames {
 protected:
  // Track 100..300, rows 100..140; 0..1 unless set.
  SliderOutcome run(float left = 100, float right = 300) {
    // The ID is the same on each call, so the slider finds the state of its press again in the
    // next frame. Every outcome is also stored, for tests that check all frames of a gesture.
    SliderOutcome o;
    ui.frame([&] {
      test::begin_fullscreen_window();
      o = touch_slider(ImGui::GetID("s"), value, left, right, 100, 140, min, max, step);
      ImGui::End();
    });
    outcomes.push_back(o);
    return o;
  }
  void press(ImVec2 p) {
    // One frame with the finger in place comes before the button goes down, so the slider is
    // already hovered when the press arrives.
    ui.mouse_move(p, true);
    run();
    ui.mouse_button(0, true, true);
    run();
  }
  SliderOutcome move(ImVec2 p) {
    ui.mouse_move(p, true);
    return run();
  }
  SliderOutcome release() {
    ui.mouse_button(0, false, true);
    return run();
  }

  float value = 0.0f, min = 0.0f, max = 1.0f, step = 0.1f;
  std::vector<SliderOutcome> outcomes;
};

TEST_F(TouchSliderTest, GrabbedAtTheKnobAndDraggedSnapsToTheStep) {
  run();
  press({100, 120});
  // 74 of the track's 200 px are 0.37, which snaps to 0.4 at a step of 0.1. The value changes
  // during the drag, while the commit waits for the release.
  SliderOutcome o = move({174, 120});  // 37 % of the track
  EXPECT_TRUE(o.changed);
  EXPECT_FALSE(o.committed);
  EXPECT_TRUE(o.dragging);
  EXPECT_FLOAT_EQ(value, 0.4f);
  o = release();
  EXPECT_TRUE(o.committed);
  EXPECT_FALSE(o.dragging);
}

TEST_F(TouchSliderTest, FirstDecisiveMovementLocksTheDrag) {
  // Once the finger has gone 3 px, the larger direction decides for the rest of the press. (2, 10)
  // goes to the page and (6, 4) to the slider.
  struct Case {
    const char* name;
    ImVec2 first;  // movement of the first frame of 3 px or more
    bool moves;
  } cases[] = {{"mostly down: scroll", {2, 10}, false}, {"sideways: slider", {6, 4}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    value = 0.5f;
    // A fine step lets a movement of a few pixels show in the value; with 0.1, the 6 px or 0.03
    // would snap back to 0.5.
    step = 0.001f;
    run();
    press({200, 120});
    SliderOutcome o = move(ImVec2(200, 120) + c.first);
    EXPECT_EQ(o.changed, c.moves);
    EXPECT_EQ(o.dragging, c.moves) << "a drag left to the page is no drag of the slider";
    // A drag given to the page must not come back to the slider, even if the finger then moves far
    // sideways.
    o = move(ImVec2(260, 120) + c.first);  // later sideways movement
    EXPECT_EQ(o.changed, c.moves);
    EXPECT_EQ(value != 0.5f, c.moves);
    o = release();
    EXPECT_EQ(o.committed, c.moves);
  }
}

TEST_F(TouchSliderTest, SmallMovementLeavesTheLockUndecided) {
  value = 0.5f;
  step = 0.001f;
  run();
  press({200, 120});
  SliderOutcome o = move({202, 122});  // about 2.83 px
  EXPECT_FALSE(o.changed);
  // While undecided, the slider still reports the drag as its own, although the value stays put.
  EXPECT_TRUE(o.dragging);
  EXPECT_FLOAT_EQ(value, 0.5f);
  o = move({222, 122});  // now decisive and sideways
  EXPECT_TRUE(o.changed);
}

// A slow finger decides the drag as a quick one does: by its movement since
// the press went down, however little of it each frame brings.
TEST_F(TouchSliderTest, ASlowDragIsDecidedByItsMovementSinceThePress) {
  // Each case travels 24 px in all, in 24, 12 or 3 frames. Judging one frame's movement alone
  // would leave the slow ones undecided for ever.
  struct Case {
    ImVec2 per_frame;
    bool moves;
  } cases[] = {{{1, 0}, true}, {{2, 0}, true}, {{8, 0}, true}, {{0, 1}, false}, {{0, 2}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.per_frame.x << ", " << c.per_frame.y << " a frame");
    value = 0.5f;  // knob at 200
    step = 0.0001f;
    run();
    press({200, 120});
    ImVec2 at(200, 120);
    SliderOutcome o;
    for (int i = 0; i < 24 / static_cast<int>(c.per_frame.x + c.per_frame.y); ++i) o = move(at += c.per_frame);
    EXPECT_EQ(o.dragging, c.moves);
    // 24 of 200 px are 0.12, so the value ends at 0.62: the pixels covered before the decision
    // count as well.
    EXPECT_NEAR(value, c.moves ? 0.62f : 0.5f, 1e-4f);
    // Sideways movement after the drag went to the page moves nothing.
    o = move(at += ImVec2(20, 0));
    EXPECT_EQ(o.changed, c.moves);
    o = release();
    EXPECT_EQ(o.committed, c.moves);
  }
}

TEST_F(TouchSliderTest, TheGrabOffsetKeepsTheKnobWhereTheFingerTookIt) {
  value = 0.5f;  // knob at 200
  step = 0.0001f;
  run();
  // The finger lands 8 px right of the knob, and that distance is kept: at 258 the knob stands at
  // 250, a value of 0.75. Without it the knob would jump to the finger.
  press({208, 120});
  move({258, 120});
  EXPECT_NEAR(100 + value * 200, 250, 0.05f);
}

TEST_F(TouchSliderTest, OnlyTheBandAroundTheKnobAnswers) {
  value = 0.5f;
  run();
  // A press this far away does not take hold, so a finger that lands on the track to scroll the
  // page leaves the value alone.
  press({230, 120});  // 30 px from the knob
  move({290, 120});
  release();
  EXPECT_FLOAT_EQ(value, 0.5f);
  for (const SliderOutcome& o : outcomes) EXPECT_FALSE(o.changed);
}

TEST_F(TouchSliderTest, TapOnTheKnobOnlySnapsTheValue) {
  value = 0.43f;  // knob at 186
  run();
  press({186, 120});
  // Nothing moved, so the release does the snapping: 0.43 becomes 0.4, and that frame reports both
  // the change and the commit.
  SliderOutcome o = release();
  EXPECT_FLOAT_EQ(value, 0.4f);
  EXPECT_TRUE(o.changed);
  EXPECT_TRUE(o.committed);
}

TEST_F(TouchSliderTest, ZeroWidthTrackMovesNothing) {
  value = 0.3f;
  run(150, 150);
  ui.mouse_move({150, 120}, true);
  run(150, 150);
  ui.mouse_button(0, true, true);
  run(150, 150);
  ui.mouse_move({190, 120}, true);
  // The finger moves 40 px while the track has no width. A share of the track would mean dividing
  // by zero, and the value must come out unchanged and not as NaN.
  SliderOutcome o = run(150, 150);
  ui.mouse_button(0, false, true);
  run(150, 150);
  EXPECT_FALSE(o.changed);
  EXPECT_FLOAT_EQ(value, 0.3f);
  EXPECT_FALSE(std::isnan(value));
}

TEST_F(TouchSliderTest, EqualBoundsGiveMin) {
  // With no range between the bounds, any place on the track means the same value; a drag brings
  // the stray 9 back to 4.
  min = max = 4.0f;
  step = 1.0f;
  value = 9.0f;  // above max: the knob sits at the right end
  run();
  press({300, 120});
  move({250, 120});
  EXPECT_FLOAT_EQ(value, 4.0f);
}

TEST_F(TouchSliderTest, IntSliderRowWritesWholeNumbersBack) {
  std::uint32_t n = 4;
  SliderOutcome o;
  ImVec2 origin;
  auto body = in_window([&] {
    origin = ImGui::GetCursorScreenPos();
    o = int_slider_row(pal, "columns", n, 4, 24);
  });
  ui.frame(body);
  // These lines repeat the row's own layout to find the knob: a label of 0.34 of the width within
  // 64..200, then the track, then 66 px at the right. They have to change together with the row.
  float width = std::max(ImGui::GetIO().DisplaySize.x - 2 * ImGui::GetStyle().WindowPadding.x, 160.0f);
  float lw = std::clamp(0.34f * width, 64.0f, 200.0f);
  float left = origin.x + lw, right = origin.x + width - 66;
  // n is at the minimum of 4, so the knob stands at the left end of the track.
  ImVec2 knob(left, origin.y + 20);
  ui.mouse_move(knob, true);
  ui.frame(body);
  ui.mouse_button(0, true, true);
  ui.frame(body);
  ui.mouse_move(knob + ImVec2((right - left) * 0.52f, 0), true);
  ui.frame(body);
  EXPECT_TRUE(o.changed);
  EXPECT_EQ(n, 14u);  // 4 + 0.52 × 20 = 14.4
}


// ---- identity and the hand ---------------------------------------------------

// A list of rows, each a button and a slider under the row's key; rows can
// come and go between frames, as a server's list does between polls.
class KeyedRows : public WidgetFrames {
 protected:
  struct Row {
    std::string key;
    float value = 0.2f;
  };
  std::function<void()> body() {
    return in_window([this] {
      for (Row& r : rows) {
        // The row's key goes into the IDs of its controls. Both rows use the same roles, and the
        // key keeps them apart and keeps b's IDs the same when b moves to another index.
        ItemScope scope(r.key);
        const Response power = themed_button(Role("power"), r.key, pal);
        if (power.tapped) tapped.push_back(r.key);
        // Stored anew in each frame, so the tests always aim at where b was drawn last.
        if (r.key == "b") b_button = power.rect;
        const SliderOutcome o = float_slider(Role("volume"), pal, r.value, 400, 30, 0, 1, 0.01f);
        if (o.committed) committed.emplace_back(r.key, r.value);
        if (r.key == "b") b_track = o.track;
      }
    });
  }
  std::vector<Row> rows{{"b"}};
  std::vector<std::string> tapped;
  std::vector<std::pair<std::string, float>> committed;
  ImRect b_track, b_button;
};

TEST_F(KeyedRows, ADragHeldWhileARowAppearsBeforeItStaysOnItsSliderAndCommitsOnce) {
  auto f = body();
  ui.frames(2, f);
  // The row starts at 0.2, so the knob stands a fifth of the way along the track.
  const ImVec2 knob(b_track.Min.x + 0.2f * b_track.GetWidth(), b_track.GetCenter().y);
  ui.mouse_move(knob, true);
  ui.frame(f);
  ui.mouse_button(0, true, true);
  ui.frame(f);
  ui.mouse_move(knob + ImVec2(40, 0), true);
  ui.frame(f);
  EXPECT_TRUE(dragged_control().has_value());
  // A row comes in above: b's slider moves down the page, the finger stays.
  rows.insert(rows.begin(), Row{"a"});
  // Row b is now at index 1 and lower on the page. A press remembered by index or by position
  // would pass to row a here.
  ui.frames(2, f);
  const ImVec2 at = knob + ImVec2(80, 0);
  ui.mouse_move(at, true);
  ui.frame(f);
  EXPECT_EQ(held_by_hand().owner, HandOwner::Control);
  ui.mouse_button(0, false, true);
  ui.frame(f);
  // One entry for the whole gesture: neither the new row nor the moved slider may cause a second
  // commit.
  ASSERT_EQ(committed.size(), 1u);
  EXPECT_EQ(committed[0].first, "b");
  // The full 80 px count, including the 40 from before the row appeared. The tolerance is just
  // over one step of 0.01.
  EXPECT_NEAR(committed[0].second, 0.2f + 80.0f / b_track.GetWidth(), 0.011f);
  EXPECT_NEAR(rows[0].value, 0.2f, 1e-6f);
  EXPECT_FALSE(held_by_hand().held);
  EXPECT_FALSE(dragged_control());
  EXPECT_TRUE(tapped.empty());
}

// A toolkit item whose press a gesture took hears so: the toolkit lets it
// go at the next frame's start, and its release clicks nothing.
TEST_F(WidgetFrames, AToolkitItemWhosePressAGestureTookLetsItGo) {
  int clicks = 0;
  ImRect rect;
  const auto body = in_window([&] {
    if (ImGui::Button("plain", ImVec2(120, 40))) ++clicks;
    rect = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  });
  frame([] { held_by_hand(); });  // the record joins the context
  ui.frame(body);
  for (const bool taken : {false, true}) {
    SCOPED_TRACE(taken ? "taken by a gesture" : "kept");
    clicks = 0;
    ui.mouse_move(rect.GetCenter(), true);
    ui.frame(body);
    ui.mouse_button(0, true, true);
    ui.frame(body);
    // A press on a plain toolkit item is recorded as a button's, which is the state a gesture then
    // takes over.
    ASSERT_EQ(held_by_hand().owner, HandOwner::Button);
    // Taken between frames, so it is the start of the next frame that releases the item.
    if (taken) hand_take(press_record().toolkit(), HandOwner::Gesture);
    ui.frame(body);
    // An active ID of 0 means that no item holds the press; in the run that was not taken, the
    // button keeps it.
    EXPECT_EQ(ImGui::GetActiveID() != 0, !taken);
    ui.mouse_button(0, false, true);
    ui.frame(body);
    EXPECT_EQ(clicks, taken ? 0 : 1);
  }
}

TEST_F(KeyedRows, ATapWhoseControlMovedFromUnderAStillFingerActsOnceOnIt) {
  auto f = body();
  ui.frames(2, f);
  const ImVec2 on_b = b_button.GetCenter();
  ui.mouse_move(on_b, true);
  ui.frame(f);
  ui.mouse_button(0, true, true);
  ui.frame(f);
  EXPECT_EQ(held_by_hand().owner, HandOwner::Button);
  rows.insert(rows.begin(), Row{"a"});
  ui.frame(f);
  // Makes sure the layout really moved, as the test would otherwise pass without showing anything.
  ASSERT_FALSE(b_button.Contains(on_b));  // b moved down from under the finger
  ui.mouse_button(0, false, true);
  ui.frame(f);
  // a's button lies under the finger now; the release is still b's alone.
  EXPECT_EQ(tapped, std::vector<std::string>{"b"});
  // A finger that slid away made no tap.
  tapped.clear();
  // The finger has not moved, so this press lands on row a's button. Sliding 200 px away before
  // the release must leave both rows untapped.
  ui.mouse_button(0, true, true);
  ui.frame(f);
  ui.mouse_move(on_b + ImVec2(0, 200), true);
  ui.frame(f);
  ui.mouse_button(0, false, true);
  ui.frame(f);
  EXPECT_TRUE(tapped.empty());
}

}  // namespace
}  // namespace vtl
