// Headless frames of the drawn chrome: the top bar, the page area, the
// navigation bar, the keyboard, the control centre and the stage.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "app/input/hook.hpp"
#include "app/input/toolkit_feed.hpp"
#include "app/nav_bar.hpp"
#include "app/stage.hpp"
#include "app/top_bar.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/draw_readback.hpp"
#include "support/draw_text_probe.hpp"
#include "support/fake_programs.hpp"
#include "support/imgui_headless.hpp"
#include "support/temp_env.hpp"
#include "theme/style.hpp"

namespace vtl {
namespace {

using test::AppFixture;
using test::ImGuiHeadless;

// Draws the chrome headless over an app state that the tests change directly. ui is declared
// before f, so the ImGui context exists before the app and outlives it. Animations are off, so
// opening and closing take effect at once; a test that needs a slide turns them on.
class ChromeFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    apply_theme(ui.context(), true);
    f.app.config.style.animations = false;
  }
  // One whole frame of the chrome, with the raw input first.
  void frame(RawInput raw = {}) {
    // The hook sees the input first and may take events out or turn them into others; ImGui is fed
    // what remains. Both steps must come before the frame begins, or the events would count for
    // the next one.
    preprocess_raw_input(f.app, raw, f.clock.now());
    feed_toolkit_input(raw.events, ImGui::GetIO());
    ui.frame([&] {
      settle_card_swipes(f.app, f.clock.now());
      ChromeFrame c = draw_chrome_body(f.app, f.clock.now());
      draw_chrome_overlays(f.app, c, f.clock.now(), false);
    });
  }
  void tap(ImVec2 p) {
    // Press and release go in separate frames so that widgets see the button held and then let go.
    // The last, empty frame draws what the tap changed.
    RawInput down;
    down.events = {RawEvent::moved(p), RawEvent::button_event(p, MouseButton::Primary, true)};
    frame(std::move(down));
    RawInput up;
    up.events = {RawEvent::button_event(p, MouseButton::Primary, false)};
    frame(std::move(up));
    frame();
  }
  // The control centre open over the timers page with the deck's volume
  // known, its levels reading counted as under way so none starts.
  void open_centre_at_volume(int volume) {
    f.app.sys.volume = volume;
    f.app.sys.levels_in_flight = true;
    f.app.config.mirror_deck = false;  // the switch would share the knob's colour
    f.app.nav.page = Page::Timers;
    set_control_centre_open(f.app, true, f.clock.now());
    frame();
    frame();
  }
  // The volume slider's track, left and right end, inside the panel.
  static std::pair<float, float> volume_track(const ImGuiWindow* panel) {
    // Repeats the panel's layout: for a width of 980, cw is 944 and 0.34 of it, 321, is cut to
    // 200, so the track runs from 218 to 896 px right of the panel's edge.
    const float cl = panel->Pos.x + 18, cw = panel->Size.x - 36;
    return {cl + std::clamp(0.34f * cw, 64.0f, 200.0f), cl + cw - 66};
  }
  // A press at `from`, then six moves, the i-th to `step(i)`.
  void press_and_move(ImVec2 from, const std::function<ImVec2(int)>& step) {
    // The button stays down at the end; the caller sends the release, so it can look at the state
    // in mid-drag.
    RawInput down;
    down.events = {RawEvent::moved(from), RawEvent::button_event(from, MouseButton::Primary, true)};
    frame(std::move(down));
    for (int i = 1; i <= 6; ++i) {
      RawInput move;
      move.events = {RawEvent::moved(step(i))};
      frame(std::move(move));
    }
  }
  // Begun in the last frame.
  bool window_drawn(const char* name) {
    // ImGui keeps the record of a window that is no longer drawn, so finding the name alone would
    // prove nothing.
    ImGuiWindow* w = ImGui::FindWindowByName(name);
    return w && w->Active;
  }

  ImGuiHeadless ui{ImGuiHeadless::ThemedFonts{}};
  AppFixture f;
};

TEST_F(ChromeFrames, EveryPageDrawsItsChrome) {
  for (Page p : all_pages()) {
    f.app.nav.page = p;
    frame();
    EXPECT_GT(ui.total_vertices(), 0) << page_id(p);
    for (const char* w : {"##deck-top-bar", "##deck-page-area", "##deck-nav-bar", "##deck-cc-handle"})
      EXPECT_TRUE(window_drawn(w)) << w << " on " << page_id(p);
  }
  // Both modes, and the dock hanging over the top bar.
  f.app.dark = false;
  f.app.config.style.dock_top = true;
  f.app.config.style.labels = true;
  frame();
  ImGuiWindow* dock = ImGui::FindWindowByName("##deck-nav-bar");
  ASSERT_TRUE(dock);
  EXPECT_FLOAT_EQ(dock->Pos.y, 8.0f);
}

TEST_F(ChromeFrames, DockOffLeavesNoBar) {
  f.app.config.style.dock = false;
  frame();
  frame();
  EXPECT_FALSE(window_drawn("##deck-nav-bar"));
}

TEST_F(ChromeFrames, NavBarFollowsTheCustomOrderAndOpensPages) {
  f.app.config.style.pages = {"clock", "settings"};
  f.app.nav.page = Page::Home;
  frame();
  frame();  // auto-sized areas take their size in the second frame
  ImGuiWindow* dock = ImGui::FindWindowByName("##deck-nav-bar");
  ASSERT_TRUE(dock);
  // Two buttons of (17 + 19) × (17 + 15) inside margins of 14 and 6.
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  EXPECT_NEAR(dock->Size.x, 14 * 2 + 36 * 2 + spacing, 1.0f);
  // The middle of the second button: past the left margin of 14, a button of 36 and the spacing,
  // then half a button, 18; down the margin of 6 and half of 32.
  tap(ImVec2(dock->Pos.x + 14 + 36 + spacing + 18, dock->Pos.y + 6 + 16));
  EXPECT_EQ(f.app.nav.page, Page::Settings);
  EXPECT_EQ(f.app.config.last_page, "settings");
}

TEST_F(ChromeFrames, NavDotsShowLiveGamepadAndUnread) {
  const Palette p = palette_for_mode(true);
  f.app.nav.page = Page::Clock;  // the home page warns in this colour when no input device is found
  frame();
  // This frame without unread notes shows that the warn colour is drawn nowhere else, so finding
  // it below must come from the changed state.
  EXPECT_FALSE(test::bounds_of_colour(ui.draw_data(), im_colour(p.warn)));
  f.app.notes.unread_count = 3;
  f.app.link.pad_live = true;
  frame();
  EXPECT_TRUE(test::bounds_of_colour(ui.draw_data(), im_colour(p.warn)));
  EXPECT_TRUE(test::bounds_of_colour(ui.draw_data(), im_colour(p.good)));
}

TEST_F(ChromeFrames, PagerArrowsTurnPagesAndCloseTheEditor) {
  f.app.nav.page = Page::Clock;
  frame();
  frame();
  ImGuiWindow* next = ImGui::FindWindowByName("##deck-arrow-next");
  ImGuiWindow* prev = ImGui::FindWindowByName("##deck-arrow-prev");
  ASSERT_TRUE(next && prev);
  tap(next->Rect().GetCenter());
  EXPECT_EQ(f.app.nav.page, Page::Timers);
  tap(prev->Rect().GetCenter());
  EXPECT_EQ(f.app.nav.page, Page::Clock);
  // The same tap on next led to Timers above, so staying on Clock is the editor's doing.
  f.app.binds.bind_editor = BindEditor{};
  tap(next->Rect().GetCenter());
  EXPECT_EQ(f.app.nav.page, Page::Clock) << "next does nothing with an editor open";
  tap(prev->Rect().GetCenter());
  EXPECT_EQ(f.app.nav.page, Page::Clock);
  EXPECT_FALSE(f.app.binds.bind_editor) << "previous closes the editor instead";
}

TEST_F(ChromeFrames, PagerArrowsNameTheirWayWhenHovered) {
  struct Case {
    UiLang lang;
    const char* previous;
    const char* next;
  } cases[] = {{UiLang::Russian, "назад", "далее"}, {UiLang::English, "previous", "next"},
               {UiLang::Ukrainian, "назад", "далі"}};
  f.app.nav.page = Page::Clock;
  for (const Case& c : cases) {
    f.app.lang = c.lang;
    frame();
    frame();  // auto-sized areas take their size in the second frame
    for (const auto& [window, text] : {std::pair{"##deck-arrow-prev", c.previous}, {"##deck-arrow-next", c.next}}) {
      ImGuiWindow* arrow = ImGui::FindWindowByName(window);
      ASSERT_TRUE(arrow);
      RawInput move;
      move.events = {RawEvent::moved(arrow->Rect().GetCenter())};
      // One frame to move the pointer over the arrow, one more in which the arrow, now hovered,
      // draws its name.
      frame(std::move(move));
      frame();
      EXPECT_TRUE(test::find_drawn_text(ui.draw_data(), text)) << window << " " << text;
    }
  }
}

TEST_F(ChromeFrames, ControlCentreOpensFromItsHandleAndReadsLevels) {
  frame();
  ImGuiWindow* handle = ImGui::FindWindowByName("##deck-cc-handle");
  ASSERT_TRUE(handle);
  EXPECT_NEAR(handle->Size.x, 110, 0.5f);
  // levels_in_flight is left alone here, unlike in the tests below that set it to keep a reading
  // from starting, because the start of the reading is itself checked.
  tap(handle->Rect().GetCenter());
  EXPECT_TRUE(f.app.cc.open);
  EXPECT_TRUE(f.app.sys.levels_in_flight) << "a levels reading starts at opening";
  ImGuiWindow* panel = ImGui::FindWindowByName("##deck-control-centre");
  ASSERT_TRUE(panel);
  EXPECT_NEAR(panel->Size.x, 980, 0.5f);
  EXPECT_NEAR(panel->Pos.y, 6, 0.5f);
  // The stored height runs from the top of the display, so it includes the 6 px gap above the
  // panel.
  EXPECT_NEAR(f.app.cc.height, panel->Size.y + 6, 0.5f);
  // B closes it first (no animations: at once).
  handle_back(f.app, f.clock.now());
  EXPECT_FALSE(f.app.cc.open);
}

TEST_F(ChromeFrames, ControlCentreRowsFollowWhatIsKnown) {
  set_control_centre_open(f.app, true, f.clock.now());
  f.app.sys.levels_in_flight = true;  // no reading during the test
  frame();
  // Measured with neither level known. Two rows of 40 px then add 80, less the note they replace,
  // which is why the check asks for more than 60 and not for 80.
  const float without = f.app.cc.height;
  f.app.sys.volume = 40;
  f.app.sys.brightness = 70;
  frame();
  EXPECT_GT(f.app.cc.height, without + 60) << "two slider rows of 40 px replace the note";
}

TEST_F(ChromeFrames, QuieterAndLouderWithoutASoundServerKeepTheVolumeUnknown) {
  f.app.lang = UiLang::English;
  // The search path holds only this empty set of fakes, so a real wpctl or pactl on the test
  // machine is not found.
  const test::FakePrograms none(test::FakePrograms::PathMode::Only);
  const char* note = "no sound server was found on the deck (wpctl or pactl).";
  set_control_centre_open(f.app, true, f.clock.now());
  f.app.sys.levels_in_flight = true;  // no reading during the test
  frame();
  frame();
  for (const char* button : {"quieter", "louder"}) {
    // Cleared so that each button has to raise its own error; the toast of the first would
    // otherwise satisfy the second check.
    f.app.toast.reset();
    const auto at = test::drawn_text_centre(ui.draw_data(), button);
    ASSERT_TRUE(at) << button;
    tap(*at);
    ASSERT_TRUE(f.app.toast) << button;
    EXPECT_EQ(f.app.toast->text, "no wpctl or pactl");
    EXPECT_EQ(f.app.toast->kind, ToastKind::Error);
    EXPECT_FALSE(f.app.sys.volume) << button;
    EXPECT_TRUE(test::find_drawn_text(ui.draw_data(), note)) << button;
    EXPECT_FALSE(test::find_drawn_text(ui.draw_data(), "deck volume")) << "no slider after " << button;
  }
}

TEST_F(ChromeFrames, ControlCentreRowsNewestUnreadOpenDismissAndAllRead) {
  f.app.lang = UiLang::English;
  for (std::uint64_t id = 1; id <= 7; ++id)
    f.app.notes.live.push_back(Notification{.id = id, .app = "app", .summary = "title " + std::to_string(id), .body = "body"});
  // The unread count is kept apart from the list, so it has to be worked out again after the list
  // is filled by hand.
  count_unread_notifications(f.app);
  set_control_centre_open(f.app, true, f.clock.now());
  f.app.sys.levels_in_flight = true;
  frame();
  frame();
  std::vector<std::uint64_t> rows;
  for (const SwipeCard& c : f.app.hook.swipe_cards) rows.push_back(c.id);
  EXPECT_EQ(rows, (std::vector<std::uint64_t>{7, 6, 5, 4})) << "at most four, newest first";
  EXPECT_TRUE(test::find_drawn_text(ui.draw_data(), "notifications · 7"));
  EXPECT_FALSE(test::find_drawn_text(ui.draw_data(), "title 3"));
  EXPECT_TRUE(test::find_drawn_text(ui.draw_data(), "read all"));

  // A tap on a row opens it on the computer and closes the centre (the home
  // page's strip under the centre shows the same title first).
  tap(*test::drawn_text_centre(ui.draw_data(), "title 6", 1));
  // after_id ties the job to the tapped row: title 6 is the second row, so a job for the first one
  // would carry 7.
  EXPECT_EQ(f.jobs->last("activate").after_id, 6u);
  EXPECT_FALSE(f.app.cc.open);

  // Its close button dismisses (the header's close glyph comes first).
  set_control_centre_open(f.app, true, f.clock.now());
  frame();
  frame();
  tap(*test::drawn_text_centre(ui.draw_data(), glyph_utf8(0xE5CD), 1));
  EXPECT_EQ(f.jobs->last("dismiss").after_id, 7u);
  EXPECT_TRUE(f.app.cc.open);

  tap(*test::drawn_text_centre(ui.draw_data(), "read all"));
  frame();
  EXPECT_EQ(f.app.notes.unread_count, 0u);
  EXPECT_TRUE(test::find_drawn_text(ui.draw_data(), "all notifications read"));
  EXPECT_TRUE(f.app.hook.swipe_cards.empty());
  EXPECT_FALSE(test::find_drawn_text(ui.draw_data(), "read all")) << "nothing left to mark read";
  EXPECT_TRUE(test::find_drawn_text(ui.draw_data(), "all notifications"));
}

TEST_F(ChromeFrames, MutedVolumeSliderSaysMuteWhileDragged) {
  f.app.lang = UiLang::English;
  test::FakePrograms fakes;  // the release sets the volume through the fake
  fakes.add("wpctl");
  f.app.sys.muted = true;
  open_centre_at_volume(40);
  EXPECT_TRUE(test::find_drawn_text(ui.draw_data(), "mute"));
  ImGuiWindow* panel = ImGui::FindWindowByName("##deck-control-centre");
  ASSERT_TRUE(panel);
  // The knob of the volume row, at 40 % of its track.
  const auto label = test::find_drawn_text(ui.draw_data(), "deck volume");
  ASSERT_TRUE(label);
  const auto [left, right] = volume_track(panel);
  const ImVec2 from(left + 0.4f * (right - left), label->GetCenter().y);
  // Six moves of 20 px make 120 px. On the 678 px track of a 980 px panel that is about 18 points,
  // so the volume goes from 40 to roughly 58.
  press_and_move(from, [&](int i) { return ImVec2(from.x + 20.0f * i, from.y); });
  const int shown = f.app.sys.volume.value_or(40);
  EXPECT_NE(shown, 40) << "the slider follows the finger";
  EXPECT_TRUE(test::find_drawn_text(ui.draw_data(), "mute")) << "volume " << shown;
  EXPECT_FALSE(test::find_drawn_text(ui.draw_data(), std::to_string(shown) + "%"));
  RawInput up;
  up.events = {RawEvent::button_event(ImVec2(from.x + 120.0f, from.y), MouseButton::Primary, false)};
  frame(std::move(up));
  frame();
}

TEST_F(ChromeFrames, ControlCentreHeaderGlyphOpensTheNotificationsPage) {
  set_control_centre_open(f.app, true, f.clock.now());
  f.app.sys.levels_in_flight = true;
  frame();
  frame();
  ImGuiWindow* panel = ImGui::FindWindowByName("##deck-control-centre");
  ASSERT_TRUE(panel);
  const float right = panel->Pos.x + panel->Size.x - 18;
  // Counted leftwards from the content edge: the 26 px close button, the spacing, then half of the
  // next 26 px button. Down, it is 12 px of margin and half a button.
  tap(ImVec2(right - 26 - ImGui::GetStyle().ItemSpacing.x - 13, panel->Pos.y + 12 + 13));
  EXPECT_FALSE(f.app.cc.open);
  EXPECT_EQ(f.app.nav.page, Page::Notifications);
}

TEST_F(ChromeFrames, StageButtonsAndExit) {
  f.app.nav.fullscreen_clock = true;
  frame();
  EXPECT_TRUE(window_drawn("##deck-stage-clock"));
  const float w = ImGui::GetIO().DisplaySize.x;
  // The control-centre button opens the centre and keeps the stage.
  tap(ImVec2(w - 100, 36));
  EXPECT_TRUE(f.app.cc.open);
  EXPECT_TRUE(f.app.nav.fullscreen_clock);
  // While the centre is open, taps do not close the stage.
  tap(ImVec2(200, 700));
  EXPECT_TRUE(f.app.nav.fullscreen_clock);
  // Back closes the centre and leaves the stage up, so the same canvas tap can be tried again with
  // the centre shut.
  handle_back(f.app, f.clock.now());
  EXPECT_FALSE(f.app.cc.open);
  // A tap on the canvas closes it.
  tap(ImVec2(200, 700));
  EXPECT_FALSE(f.app.nav.fullscreen_clock);
  // The notifications button leaves for the notifications page.
  f.app.nav.fullscreen_visualizer = true;
  frame();
  tap(ImVec2(w - 40, 36));
  EXPECT_FALSE(f.app.nav.fullscreen_visualizer);
  EXPECT_EQ(f.app.nav.page, Page::Notifications);
}

// Only a click of the primary button closes the stage: a drag across it (the
// release a frame after the last move, or with it) and the other buttons'
// clicks leave it open.
TEST_F(ChromeFrames, StageClosesOnAPrimaryClickWithoutADrag) {
  const ImVec2 at(300, 500);
  struct Gesture {
    const char* what;
    MouseButton button;
    float drag, step;  // px to the right
    bool release_with_last_move;
    bool closes;
  } gestures[] = {
      {"200 px drag in 8 px steps", MouseButton::Primary, 200, 8, false, false},
      {"one 200 px move, released with it", MouseButton::Primary, 200, 200, true, false},
      {"secondary click", MouseButton::Secondary, 0, 8, false, false},
      {"middle click", MouseButton::Middle, 0, 8, false, false},
      {"primary click", MouseButton::Primary, 0, 8, false, true},
  };
  for (bool visualizer : {false, true}) {
    for (const Gesture& g : gestures) {
      SCOPED_TRACE(std::string(visualizer ? "visualizer: " : "clock: ") + g.what);
      // A reference to the flag under test, so the one loop can open, check and reset either
      // stage.
      bool& open = visualizer ? f.app.nav.fullscreen_visualizer : f.app.nav.fullscreen_clock;
      open = true;
      frame();
      RawInput down;
      down.events = {RawEvent::moved(at), RawEvent::button_event(at, g.button, true)};
      frame(std::move(down));
      ImVec2 p = at;
      // 200 px in steps of 8 gives 25 frames of movement, one step of 200 gives a single frame,
      // and no drag gives none, leaving a plain press and release.
      const int steps = static_cast<int>(g.drag / g.step);
      for (int i = 1; i <= steps; ++i) {
        p.x = at.x + g.step * static_cast<float>(i);
        RawInput move;
        move.events = {RawEvent::moved(p)};
        // Move and release arrive in the same frame here, so the drag is over before a frame sees
        // the button held at the new place.
        if (i == steps && g.release_with_last_move) move.events.push_back(RawEvent::button_event(p, g.button, false));
        frame(std::move(move));
      }
      if (!(steps > 0 && g.release_with_last_move)) {
        RawInput up;
        up.events = {RawEvent::button_event(p, g.button, false)};
        frame(std::move(up));
      }
      frame();
      EXPECT_EQ(open, !g.closes);
      // A stage left open by a drag would carry into the next gesture; the extra frame lets it go.
      open = false;
      frame();
    }
  }
}

TEST_F(ChromeFrames, KeyboardTapsBecomeTextWithoutAClick) {
  f.app.keyboard.open = true;
  frame();
  frame();
  ASSERT_FALSE(f.app.keyboard.hits.empty());
  // What the toolkit receives for a tap on a key.
  auto tap_key = [&](auto match) {
    const KeyHit* hit = nullptr;
    for (const KeyHit& h : f.app.keyboard.hits)
      if (match(h)) hit = &h;
    EXPECT_TRUE(hit);
    if (!hit) return std::vector<RawEvent>{};
    // The centre is copied at once, as hit points into a list that later frames fill again.
    const ImVec2 c = hit->rect.GetCenter();
    std::vector<RawEvent> seen;
    for (bool down : {true, false}) {
      RawInput raw;
      raw.events = {RawEvent::button_event(c, MouseButton::Primary, down)};
      // Rewrites raw.events in place; what is left afterwards is what ImGui gets, and that is what
      // seen collects.
      preprocess_raw_input(f.app, raw, f.clock.now());
      seen.insert(seen.end(), raw.events.begin(), raw.events.end());
      feed_toolkit_input(raw.events, ImGui::GetIO());
      ui.frame([&] {
        ChromeFrame cf = draw_chrome_body(f.app, f.clock.now());
        draw_chrome_overlays(f.app, cf, f.clock.now(), false);
      });
    }
    return seen;
  };
  auto typed = [](const std::vector<RawEvent>& events) {
    std::string out;
    for (const RawEvent& e : events) {
      EXPECT_NE(e.kind, RawKind::PointerButton) << "the toolkit never sees the press";
      if (e.kind == RawKind::Text) out += e.text;
      if (e.kind == RawKind::Key && e.pressed && e.key == ImGuiKey_Backspace) out += "<bs>";
    }
    return out;
  };
  auto text_is = [](std::string t) { return [t](const KeyHit& h) { return h.out.text == t; }; };
  EXPECT_EQ(typed(tap_key(text_is("q"))), "q");
  // Shift, Mode and Done type nothing; they change the keyboard's state. The keys drawn next
  // follow from it, which is why "W" is looked up after Shift.
  EXPECT_EQ(typed(tap_key([](const KeyHit& h) { return h.action == KeyAction::Shift; })), "");
  EXPECT_TRUE(f.app.keyboard.shift);
  EXPECT_EQ(typed(tap_key(text_is("W"))), "W");
  EXPECT_EQ(typed(tap_key([](const KeyHit& h) { return h.out.key == ImGuiKey_Backspace; })), "<bs>");
  EXPECT_EQ(typed(tap_key([](const KeyHit& h) { return h.action == KeyAction::Mode; })), "");
  EXPECT_TRUE(f.app.keyboard.symbols);
  EXPECT_EQ(typed(tap_key(text_is("!"))), "!");
  EXPECT_EQ(typed(tap_key([](const KeyHit& h) { return h.action == KeyAction::Done; })), "");
  EXPECT_FALSE(f.app.keyboard.open);
  // B closes the keyboard and stays on the page.
  f.app.keyboard.open = true;
  f.app.nav.page = Page::Media;
  handle_back(f.app, f.clock.now());
  EXPECT_FALSE(f.app.keyboard.open);
  EXPECT_EQ(f.app.nav.page, Page::Media);
}

TEST_F(ChromeFrames, ThreeFingerSwipesTurnPagesWhenGlobalGesturesAreOn) {
  // Three fingers start at x 400, 500 and 600 and move by the same offset, 0.2 s after touching
  // down. Positive dy is downwards, so (0, 300) is a swipe down.
  auto swipe = [&](float dx, float dy) {
    RawInput down, move, up;
    for (std::uint64_t id = 1; id <= 3; ++id) {
      const ImVec2 a(300.0f + 100 * id, 400), b(a.x + dx, a.y + dy);
      down.events.push_back(RawEvent::touch(id, TouchPhase::Start, a));
      move.events.push_back(RawEvent::touch(id, TouchPhase::Move, b));
      up.events.push_back(RawEvent::touch(id, TouchPhase::End, b));
    }
    frame(std::move(down));
    f.clock.advance_s(0.2);
    frame(std::move(move));
    frame(std::move(up));
  };
  f.app.nav.page = Page::Clock;
  f.app.config.global_gestures = true;
  // Left goes to the next page, down to the notifications, up to Home. The last swipe repeats the
  // first with the setting off and must leave the page alone.
  swipe(-300, 0);
  EXPECT_EQ(f.app.nav.page, Page::Timers);
  ASSERT_TRUE(f.app.hook.last_gesture);
  EXPECT_EQ(f.app.hook.last_gesture->first.fingers, 3);
  swipe(0, 300);
  EXPECT_EQ(f.app.nav.page, Page::Notifications);
  swipe(0, -300);
  EXPECT_EQ(f.app.nav.page, Page::Home);
  f.app.config.global_gestures = false;
  swipe(-300, 0);
  EXPECT_EQ(f.app.nav.page, Page::Home);
}

TEST_F(ChromeFrames, HandheldPointerSwipeOverThePageTurnsIt) {
  // gamescope sets this variable for the programs it runs, so the app takes itself to be on a
  // handheld.
  test::ScopedEnv handheld("GAMESCOPE_WAYLAND_DISPLAY", "gamescope-0");
  // The fixture turns animations off, but here the slide itself is checked: its target is known
  // while it runs, before the page changes.
  f.app.config.style.animations = true;
  f.app.nav.page = Page::Clock;
  frame();
  frame();
  auto drag = [&](ImVec2 a, ImVec2 b) {
    RawInput down;
    down.events = {RawEvent::moved(a), RawEvent::button_event(a, MouseButton::Primary, true)};
    frame(std::move(down));
    for (int i = 1; i <= 4; ++i) {
      // Four moves 0.05 s apart: for the page drag, x goes 900, 800, 700, 600, 500 within 0.2 s
      // while y shifts by just 5 px.
      f.clock.advance_s(0.05);
      RawInput move;
      move.events = {RawEvent::moved(ImVec2(a.x + (b.x - a.x) * i / 4, a.y + (b.y - a.y) * i / 4))};
      frame(std::move(move));
    }
    RawInput up;
    up.events = {RawEvent::button_event(b, MouseButton::Primary, false)};
    frame(std::move(up));
  };
  // Empty page space: the press holds no widget, so the page follows and turns.
  drag(ImVec2(900, 500), ImVec2(500, 505));
  EXPECT_TRUE(f.app.motion.slide.running);
  EXPECT_EQ(f.app.motion.slide.target, Page::Timers);
  // Let the slide end through the tick.
  f.clock.advance_s(1);
  f.tick();
  EXPECT_EQ(f.app.nav.page, Page::Timers);
  // A pull from the top band opens the control centre.
  drag(ImVec2(640, 20), ImVec2(640, 140));
  EXPECT_TRUE(f.app.cc.open);
}

TEST_F(ChromeFrames, VolumeSliderSetsTheVolumeOnceAtRelease) {
  test::FakePrograms fakes;
  fakes.add("wpctl");
  open_centre_at_volume(40);
  const Palette p = palette_for_mode(true);
  ImGuiWindow* panel = ImGui::FindWindowByName("##deck-control-centre");
  ASSERT_TRUE(panel);
  // The panel's own drawing: the page behind it has accent parts too.
  std::optional<ImRect> knob;
  for (const ImDrawVert& v : panel->DrawList->VtxBuffer) {
    if (v.col != im_colour(p.accent)) continue;
    // The first matching vertex starts the box at zero size. Starting from a rectangle at the
    // origin would stretch it to the display's corner.
    if (!knob) knob = ImRect(v.pos, v.pos);
    knob->Add(v.pos);
  }
  ASSERT_TRUE(knob);
  ASSERT_NEAR(knob->GetWidth(), 12, 2) << "only the knob is in the accent colour";
  const auto [left, right] = volume_track(panel);
  const ImVec2 from = knob->GetCenter();
  // With a 980 px panel this is 218 + 0.7 * 678 = 692.6 px from its edge, and the sixth move lands
  // there.
  const ImVec2 to(left + 0.7f * (right - left), from.y);
  press_and_move(from, [&](int i) { return ImVec2(from.x + (to.x - from.x) * i / 6, from.y); });
  EXPECT_EQ(f.app.sys.volume, 70) << "the shown volume follows the drag";
  EXPECT_TRUE(fakes.calls("wpctl").empty()) << "nothing runs while dragging";
  RawInput up;
  up.events = {RawEvent::button_event(to, MouseButton::Primary, false)};
  frame(std::move(up));
  frame();
  const auto calls = fakes.calls("wpctl");
  // Two runs belong to the one release, and the first of them sets the volume. The count would be
  // higher if the moves had started runs of their own.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"set-volume", "@DEFAULT_AUDIO_SINK@", "70%"}));
  EXPECT_TRUE(f.app.cc.open) << "a drag on the panel is no close request";
}

TEST(TopBarRules, ScaleOnlineLanguage) {
  // The scale is held between 0.8 and 1.6 and the height is 50 times it: 0.5 becomes 0.8 and gives
  // 40 px.
  EXPECT_FLOAT_EQ(top_bar_scale(2.0f), 1.6f);
  EXPECT_FLOAT_EQ(top_bar_scale(0.5f), 0.8f);
  EXPECT_FLOAT_EQ(top_bar_height(1.0f), 50.0f);
  EXPECT_FLOAT_EQ(top_bar_height(0.5f), 40.0f);
  EXPECT_FLOAT_EQ(top_bar_height(1.6f), 80.0f);
  test::ManualClock clock;
  const TimePoint got = clock.now();
  // Data counts as fresh for less than 3 s: 2.9 s is still online, exactly 3.0 s is not.
  clock.advance_s(2.9);
  EXPECT_TRUE(computer_online(true, got, clock.now()));
  clock.advance_s(0.1);
  EXPECT_FALSE(computer_online(true, got, clock.now()));
  EXPECT_FALSE(computer_online(false, got, got));
  EXPECT_TRUE(computer_online(true, clock.now(), got)) << "an unreadable age counts as fresh";
  EXPECT_EQ(next_ui_lang(UiLang::Russian), UiLang::English);
  EXPECT_EQ(next_ui_lang(UiLang::English), UiLang::Ukrainian);
  EXPECT_EQ(next_ui_lang(UiLang::Ukrainian), UiLang::Russian);
  // The button cycles through three languages; a pack is left for Russian and no step leads back
  // to it.
  EXPECT_EQ(next_ui_lang(UiLang::Pack), UiLang::Russian);
  EXPECT_EQ(lang_button_code(UiLang::Pack), "custom");
}

TEST_F(ChromeFrames, TopBarTapsAct) {
  TopBarTaps t;
  t.theme = true;
  t.lang = true;
  const bool dark = f.app.dark;
  apply_top_bar_taps(f.app, t, f.clock.now());
  EXPECT_NE(f.app.dark, dark);
  EXPECT_EQ(f.app.lang, UiLang::English);
  EXPECT_EQ(f.saves.size(), 2u);
  // The keyboard button: Steam's keyboard first, the own one otherwise.
  {
    // Two cases: with no steam on the search path the own keyboard opens; with a steam that exits
    // with 0 it stays shut.
    test::FakePrograms fakes(test::FakePrograms::PathMode::Only);
    apply_top_bar_taps(f.app, TopBarTaps{.keyboard = true}, f.clock.now());
    EXPECT_TRUE(f.app.keyboard.open);
  }
  {
    test::FakePrograms fakes;
    fakes.add("steam", "exit 0", false);
    f.app.keyboard.open = false;
    apply_top_bar_taps(f.app, TopBarTaps{.keyboard = true}, f.clock.now());
    EXPECT_FALSE(f.app.keyboard.open);
  }
}

TEST_F(ChromeFrames, TopBarBatteryWarnsBelowTwenty) {
  const Palette p = palette_for_mode(true);
  f.app.nav.page = Page::Clock;  // the home page warns in this colour when no input device is found
  f.app.sys.battery = 19;
  frame();
  EXPECT_TRUE(test::bounds_of_colour(ui.draw_data(), im_colour(p.warn)));
  f.app.sys.battery = 20;
  frame();
  EXPECT_FALSE(test::bounds_of_colour(ui.draw_data(), im_colour(p.warn)));
}

TEST(StageRules, PaceAndExit) {
  ClockCfg face;
  face.animate = true;
  face.anim = "drift";
  face.style = "grid";
  // The face sets the pace for the clock: 40 ms while it drifts, 250 with seconds shown, 1000
  // otherwise. The minimal style does not drift, so it stays at 1000 even with drift chosen.
  EXPECT_EQ(stage_repaint_ms(false, 30, face), 40);
  face.anim = "off";
  face.seconds = true;
  EXPECT_EQ(stage_repaint_ms(false, 30, face), 250);
  face.seconds = false;
  EXPECT_EQ(stage_repaint_ms(false, 30, face), 1000);
  face.anim = "drift";
  face.style = "minimal";
  EXPECT_EQ(stage_repaint_ms(false, 30, face), 1000);
  // With the visualizer the pace follows the frame rate, held to 10 to 60 a second: 5 would need
  // 200 ms but gets 100, 144 would need 6 but gets 16, and 30 gives 1000 / 30 = 33.
  EXPECT_EQ(stage_repaint_ms(true, 5, face), 100);
  EXPECT_EQ(stage_repaint_ms(true, 144, face), 16);
  EXPECT_EQ(stage_repaint_ms(true, 30, face), 33);

  // A release or Escape leaves the stage, but a release on a button or one that opens the centre
  // does not, and an open centre holds back Escape too.
  struct Row {
    bool release, escape, button, cc_tap, cc_open, exits;
  } rows[] = {
      {true, false, false, false, false, true},  {false, true, false, false, false, true},
      {false, false, false, false, false, false}, {true, false, true, false, false, false},
      {true, false, false, true, false, false},  {true, true, false, false, true, false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(stage_should_exit(r.release, r.escape, r.button, r.cc_tap, r.cc_open), r.exits);
}

TEST(KeyboardKeys, LabelsAndOutput) {
  // Each row expects either text or a key press, not both. Shift turns q into Q but leaves @ and .
  // as they are.
  struct Row {
    std::string_view key;
    bool shift, symbols;
    KeyOutput want;
  } rows[] = {
      {"q", false, false, {std::string("q"), std::nullopt}},
      {"q", true, false, {std::string("Q"), std::nullopt}},
      {"@", true, false, {std::string("@"), std::nullopt}},
      {".", true, false, {std::string("."), std::nullopt}},
      {"\u2014", false, false, {std::string(" "), std::nullopt}},  // the dash key types a space
      {kBackspaceGlyph, false, false, {std::nullopt, ImGuiKey_Backspace}},
      {kEnterGlyph, false, false, {std::nullopt, ImGuiKey_Enter}},
      {"1", true, true, {std::string("1"), std::nullopt}},
  };
  for (const Row& r : rows) EXPECT_EQ(key_output(r.key, r.shift, r.symbols), r.want) << r.key;
  // In the symbol layout this place holds "!" instead of backspace, and none of its three rows has
  // a backspace.
  EXPECT_EQ(keyboard_row(2, true).back(), "!");
  EXPECT_EQ(keyboard_row(2, false).back(), kBackspaceGlyph);
  for (int row = 0; row < 3; ++row)
    for (std::string_view k : keyboard_row(row, true)) EXPECT_NE(k, kBackspaceGlyph);
  EXPECT_EQ(key_label("z", true, true), "z") << "shift leaves the symbol layout alone";
}

TEST(KeyboardFocus, SteamFirst) {
  KeyboardState kb;
  int asked = 0;
  // The callback tells whether Steam's keyboard took the request. A true answer keeps the own one
  // shut.
  on_text_focus(kb, true, [&] { ++asked; return true; });
  EXPECT_FALSE(kb.open);
  // The focus was not lost in between, so this call is a repeat: the callback is not asked, and
  // its false answer cannot open the keyboard.
  on_text_focus(kb, true, [&] { ++asked; return false; });
  EXPECT_EQ(asked, 1) << "once per focus";
  // Losing the focus clears the way for a new request, so the next gain asks again, gets false and
  // opens the own keyboard.
  on_text_focus(kb, false, [] { return false; });
  on_text_focus(kb, true, [] { return false; });
  EXPECT_TRUE(kb.open);
  on_text_focus(kb, false, [] { return false; });
  EXPECT_TRUE(kb.open) << "losing the focus does not close it";
}

}  // namespace
}  // namespace vtl
