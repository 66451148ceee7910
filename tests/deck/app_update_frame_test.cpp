// Whole frames of update_frame on a headless toolkit context: the overlays
// it draws itself and the pace it asks for.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "app/tick.hpp"
#include "app/update.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/draw_readback.hpp"
#include "support/draw_text_probe.hpp"
#include "support/imgui_headless.hpp"
#include "theme/style.hpp"
#include "theme/widgets.hpp"
#include "screen/screen.hpp"
#include "timers/timers.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;

class UpdateFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    apply_theme(ui.context(), true);
    f.app.config.style.animations = false;
    f.app.config.viz.enabled = false;
    f.app.lang = UiLang::English;
  }
  // Draws one frame and returns the wait in milliseconds that update_frame asks for. The clock
  // stands still here, so a test moves it by itself.
  int frame() {
    int ms = 0;
    ui.frame([&] { ms = update_frame(f.app, f.clock.now()); });
    return ms;
  }
  bool window_drawn(const std::string& name) {
    ImGuiWindow* w = ImGui::FindWindowByName(name.c_str());
    // ImGui keeps a window it has once created, so finding it isn't enough; Active tells whether
    // it was submitted in the latest frame.
    return w && w->Active;
  }

  test::ImGuiHeadless ui{test::ImGuiHeadless::ThemedFonts{}};
  AppFixture f;
};

TEST_F(UpdateFrame, ReleaseCheckInTheFirstFrameThenEverySixHours) {
  f.app.config.update_remote = "not an address";
  frame();
  ASSERT_EQ(f.jobs->count("update_check"), 1);
  EXPECT_EQ(f.jobs->update_sources[0], builtin_update_source()) << "an address that does not parse";
  // One second more than 6 h, so the check is due by time and only the one still running holds it
  // back.
  f.clock.advance_s(21601);
  frame();
  EXPECT_EQ(f.jobs->count("update_check"), 1) << "the first check still runs";
  // The answer, here an error, ends the first check. From now on only the time decides.
  f.apply(JobMsg::UpdateCheck{err("x")});
  f.clock.advance_s(21600);
  frame();
  EXPECT_EQ(f.jobs->count("update_check"), 1) << "the time was renewed by the refused start; exactly 6 h is not due";
  f.clock.advance_s(1);
  frame();
  EXPECT_EQ(f.jobs->count("update_check"), 2);
}

TEST_F(UpdateFrame, IdleDesktopAsksForFramesRarely) {
  // Moves away from the start, and the first frame's answer is ignored, so that the measured one
  // comes from a settled app.
  f.clock.advance_s(10);
  frame();
  EXPECT_EQ(frame(), 350);
  f.app.input.last_deck_input_at = f.clock.now();
  EXPECT_EQ(frame(), 33) << "controller input in the last 2 s";
}

TEST_F(UpdateFrame, ToastAndPopupsAreDrawnOnTop) {
  show_toast(f.app, "saved", ToastKind::Info, f.clock.now());
  f.app.notes.popups.push_back({"mail", "hello", "body", "", f.clock.now(), 7, 2});
  frame();
  frame();  // auto-sized windows settle in their second frame
  EXPECT_TRUE(window_drawn("##toast"));
  EXPECT_TRUE(window_drawn("##notif-popup0"));
  ImGuiWindow* popup = ImGui::FindWindowByName("##notif-popup0");
  // The popup's right edge keeps 18 px from the edge of the 1280 px wide display.
  EXPECT_FLOAT_EQ(popup->Pos.x + popup->Size.x, 1280.0f - 18.0f);

  // Long enough for both to run out: the toast after 4 s, the popup at some point before 5.4 s.
  f.clock.advance(5400ms);
  frame();
  EXPECT_TRUE(f.app.notes.popups.empty());
  EXPECT_FALSE(window_drawn("##notif-popup0"));
  EXPECT_FALSE(f.app.toast) << "gone after 4 s";
}

TEST_F(UpdateFrame, ToastTextAndOutlineInTheKindsColour) {
  for (bool dark : {true, false}) {
    // The app's flag and the ImGui style have to change together, as the toast's colours are
    // compared with the palette of the same mode.
    f.app.dark = dark;
    apply_theme(ui.context(), dark);
    const Palette p = palette_for_mode(dark);
    struct Kind {
      ToastKind kind;
      Colour colour;
    } kinds[] = {{ToastKind::Info, p.good}, {ToastKind::Error, p.bad}};
    for (const Kind& k : kinds) {
      show_toast(f.app, "saved", k.kind, f.clock.now());
      frame();
      frame();
      const auto glyphs = test::find_drawn_glyphs(ui.draw_data(), "saved");
      ASSERT_FALSE(glyphs.empty());
      EXPECT_EQ(glyphs[0].col, im_colour(k.colour)) << dark;
      EXPECT_NEAR(glyphs[0].px, 14.0f, 0.01f) << dark;
      const ImGuiWindow* toast = ImGui::FindWindowByName("##toast");
      ASSERT_TRUE(toast);
      // The outline has the text's colour at 0.7 strength, which tells the two apart in the draw
      // data. Its left and right ends must lie on the window's edges, give or take the line's
      // width.
      const auto outline = test::bounds_of_colour(ui.draw_data(), im_colour(at_strength(k.colour, 0.7f)));
      ASSERT_TRUE(outline) << dark;
      EXPECT_NEAR(outline->Min.x, toast->Pos.x, 1.5f);
      EXPECT_NEAR(outline->Max.x, toast->Pos.x + toast->Size.x, 1.5f);
    }
  }
  const Palette p = palette_for_mode(true);
  const ToastLook look = toast_look(p, ToastKind::Error);
  EXPECT_EQ(look.outline, at_strength(p.bad, 0.7f));
  EXPECT_FLOAT_EQ(look.outline_width, 1.0f);
}

TEST_F(UpdateFrame, PopupsOverTheFullScreenViewOnlyWhenAsked) {
  f.app.share.screen_full_view = true;
  f.app.config.notify_fullscreen = false;
  f.app.notes.popups.push_back({"mail", "hello", "", "", f.clock.now(), 9, 0});
  // The popup is held back but not removed, so it appears in the next frame once the option is on.
  frame();
  EXPECT_FALSE(window_drawn("##notif-popup0"));
  f.app.config.notify_fullscreen = true;
  frame();
  EXPECT_TRUE(window_drawn("##notif-popup0"));
}

TEST_F(UpdateFrame, PutOffSaveHappensInTheFrame) {
  // A save asked for is put off: nothing is written in the same instant, and one write follows
  // when 400 ms have passed.
  mark_save_due(f.app, f.clock.now());
  frame();
  EXPECT_TRUE(f.saves.empty());
  f.clock.advance(400ms);
  frame();
  EXPECT_EQ(f.saves.size(), 1u);
}

TEST_F(UpdateFrame, TimersEndingTogetherGiveOneToast) {
  for (bool sound : {true, false}) {
    f.cues.clear();
    f.app.toast.reset();
    f.app.config.timers.sound = sound;
    // Both timers end within the same 1 s step, with 0.5 s and 0.2 s left. They must share one
    // toast, and one sound if sounds are on. Setting timer_tick to now makes that step exactly 1
    // s.
    f.app.timers.countdown = CountdownState{5, 0.5, true, false};
    f.app.timers.pomodoro.running = true;
    f.app.timers.pomodoro.remaining = 0.2;
    f.app.timers.timer_tick = f.clock.now();
    f.clock.advance(1s);
    frame();
    ASSERT_TRUE(f.app.toast);
    EXPECT_EQ(f.app.toast->text, "time is up");
    EXPECT_EQ(f.cues.size(), sound ? 1u : 0u);
  }
}

TEST(DeckScreen, PicturesArePacedAndForgottenAfter6s) {
  struct Case {
    std::uint32_t fps;
    std::chrono::milliseconds spacing;
  };
  // The spacing is 1000 ms divided by the rate, cut to whole milliseconds: 30 gives 33. A rate of
  // 0 counts as 1, and 200 is held to 16 ms, the spacing of 60 a second.
  for (const Case& c : {Case{0, 1000ms}, Case{1, 1000ms}, Case{30, 33ms}, Case{200, 16ms}}) {
    AppFixture f;
    f.app.config.mirror_fps = c.fps;
    EXPECT_FALSE(take_deck_frame_slot(f.app, f.clock.now())) << "not wanted";
    f.app.share.deck_wanted = true;
    ASSERT_TRUE(take_deck_frame_slot(f.app, f.clock.now())) << c.fps;
    EXPECT_TRUE(f.app.share.deck_frame_in_flight);
    // With no picture under way, only the spacing can refuse the next one.
    f.app.share.deck_frame_in_flight = false;  // acknowledged
    f.clock.advance(c.spacing - 1ms);
    EXPECT_FALSE(take_deck_frame_slot(f.app, f.clock.now())) << c.fps;
    f.clock.advance(1ms);
    EXPECT_TRUE(take_deck_frame_slot(f.app, f.clock.now())) << c.fps;
  }
  // Here the picture is never acknowledged, so the flag stays set and blocks far beyond the
  // spacing, until 6 s free the slot again.
  AppFixture f;
  f.app.share.deck_wanted = true;
  ASSERT_TRUE(take_deck_frame_slot(f.app, f.clock.now()));
  f.clock.advance(6s - 1ms);
  EXPECT_FALSE(take_deck_frame_slot(f.app, f.clock.now())) << "a frame just under 6 s out still blocks";
  f.clock.advance(1ms);
  EXPECT_TRUE(take_deck_frame_slot(f.app, f.clock.now())) << "forgotten, and the next one goes";
}

// Each step adds a state and keeps the earlier ones, which proves the order of precedence:
// visualizer, clock, screen, bind editor, then the page.
TEST(DeckScreen, NameOfWhatIsShown) {
  AppFixture f;
  f.app.nav.page = Page::Media;
  EXPECT_EQ(deck_frame_shown(f.app), "media");
  f.app.binds.bind_editor = BindEditor{};
  EXPECT_EQ(deck_frame_shown(f.app), "binds");
  f.app.share.screen_full_view = true;
  EXPECT_EQ(deck_frame_shown(f.app), "screen");
  f.app.nav.fullscreen_clock = true;
  EXPECT_EQ(deck_frame_shown(f.app), "clock");
  f.app.nav.fullscreen_visualizer = true;
  EXPECT_EQ(deck_frame_shown(f.app), "visualizer");
}

}  // namespace
}  // namespace vtl
