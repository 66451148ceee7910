/*
 * Feeds lists of raw events, frame by frame, to the hook that runs ahead of the toolkit, and
 * checks three results: the events left in the list, the state the hook keeps between frames, and
 * the calls it makes to its host. A manual clock stands still between frames unless a test
 * advances it, so speeds and hold times are exact. The later fixture adds an open on-screen
 * keyboard whose panel must keep presses away from the toolkit. The define must come before
 * ImGui's header is first included, since it turns on the ImVec2 arithmetic used below.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "app/input/hook.hpp"
#include "support/manual_clock.hpp"

namespace vtl {
namespace {

// Records what the hook asks for instead of doing it. The exception is go_to_page, which also
// moves the page, so that several page changes in one frame each start from the page the one
// before reached.
struct FakeHost : HookHost {
  // Null until the fixture's SetUp points it at its own state; go_to_page dereferences it without
  // a check.
  NavState* nav = nullptr;
  std::vector<Page> order = default_nav_order();
  int backs = 0;
  std::vector<std::pair<Page, bool>> pages;  // page, quiet
  std::vector<NavCue> cues;
  std::vector<TouchGesture> gestures;
  int repaints = 0;

  void handle_back() override { ++backs; }
  void go_to_page(Page p) override {
    // The quiet flag is read at the moment of the call, so a test can tell a switch that ends a
    // slide from an ordinary one.
    pages.emplace_back(p, nav->slide_quiet);
    nav->page = p;
  }
  std::vector<Page> nav_order() override { return order; }
  void play_cue(NavCue c) override { cues.push_back(c); }
  void gesture_event(const TouchGesture& g) override { gestures.push_back(g); }
  void request_repaint() override { ++repaints; }
};

// Holds all the state the hook reads and writes. GoogleTest builds a new fixture for each test,
// but the rows of a table inside one test share it, so loops reset whatever an earlier row could
// leave behind.
class Hook : public ::testing::Test {
 protected:
  void SetUp() override { host.nav = &nav; }

  test::ManualClock clock;
  InputHookState input;
  Presses hands;
  NavState nav;
  PageMotion motion;
  ControlCentreState cc;
  KeyboardState keyboard;
  FakeHost host;
  HookEnv env;
  // The predicted frame time handed to the hook, 10 ms unless a test changes it. It is separate
  // from the manual clock, which does not move by it.
  float dt = 0.01f;

  // The press that went down last.
  Hand& hand() { return hands.latest(); }

  // One frame: the hook edits the event list in place, and the returned value holds what would go
  // on to the toolkit. Time does not pass here, so two calls in a row happen at the same instant
  // unless the test advances the clock between them.
  RawInput run(std::vector<RawEvent> events = {}) {
    RawInput raw;
    raw.events = std::move(events);
    raw.screen_rect = ScreenRect{{0, 0}, {1280, 800}};
    raw.predicted_dt = dt;
    env.now = clock.now();
    preprocess_raw_input(HookRefs{input, hands, nav, motion, cc, keyboard}, raw, env, host);
    return raw;
  }
  // A finger from `a` to `b` over `secs`, in a few frames.
  void finger(ImVec2 a, ImVec2 b, double secs, std::uint64_t id = 1) {
    // Three frames with touch events and no pointer events. From x 300 to 700 in 0.2 s the finger
    // is at 500 after 0.1 s and lifts at 700 after 0.2 s; no separate move to the end point comes
    // before the lift.
    run({RawEvent::touch(id, TouchPhase::Start, a)});
    clock.advance_s(secs / 2);
    run({RawEvent::touch(id, TouchPhase::Move, ImVec2((a.x + b.x) / 2, (a.y + b.y) / 2))});
    clock.advance_s(secs / 2);
    run({RawEvent::touch(id, TouchPhase::End, b)});
  }
  // The pointer side of a press on the deck's screen; `taken` runs after
  // the press, as the toolkit's frame would take it.
  RawInput pointer_drag(ImVec2 a, ImVec2 b, double secs, const std::function<void()>& taken = {}) {
    // The press has a frame of its own, so `taken` can claim it before any movement is judged. The
    // move to `b` and the release come at the same instant, and the return value covers the
    // release frame alone.
    run({RawEvent::button_event(a, MouseButton::Primary, true)});
    if (taken) taken();
    clock.advance_s(secs / 2);
    run({RawEvent::moved(ImVec2((a.x + b.x) / 2, (a.y + b.y) / 2))});
    clock.advance_s(secs / 2);
    run({RawEvent::moved(b)});
    return run({RawEvent::button_event(b, MouseButton::Primary, false)});
  }
};

// The wanted positions follow from speed times 10 ms. A full stick gives 980 px/s, so 9.8 px; the
// d-pad gives 760 px/s, so 7.6 px; together they add up to 17.4 px. The stick's range starts at
// the dead zone: (0.59 - 0.18) / (1 - 0.18) is 0.5, hence 4.9 px.
TEST_F(Hook, StickAndDpadPointerSpeeds) {
  struct Row {
    PadAxes pad;
    ImVec2 want;  // position after one 10 ms frame from the centre
  } rows[] = {
      {{1, 0}, {649.8f, 400}},
      {{0.18f, 0}, {640, 400}},  // inside the dead zone: not shown
      {{0, 0, 0, 0, false, false, false, true}, {647.6f, 400}},
      {{1, 0, 0, 0, false, false, false, true}, {657.4f, 400}},
      {{0, 1}, {640, 390.2f}},  // stick up moves the pointer up
      {{0, 0, 0, 0, true, false, false, false}, {640, 392.4f}},
      {{0.59f, 0}, {644.9f, 400}},  // half of the live range: 490 px/s
  };
  for (const Row& r : rows) {
    // A new state hides the pointer again, so that each row starts from the centre of the screen
    // and not from where the last row left it.
    input = InputHookState{};
    env.pad = r.pad;
    RawInput out = run();
    bool moved = r.want.x != 640 || r.want.y != 400;
    EXPECT_EQ(input.pointer_shown, moved);
    if (!moved) {
      EXPECT_TRUE(out.events.empty());
      continue;
    }
    EXPECT_NEAR(input.pointer_pos.x, r.want.x, 0.01f);
    EXPECT_NEAR(input.pointer_pos.y, r.want.y, 0.01f);
    ASSERT_EQ(out.events.size(), 1u);
    EXPECT_EQ(out.events[0].kind, RawKind::PointerMoved);
  }
}

TEST_F(Hook, PointerStaysInsideTheScreenAndDtIsClamped) {
  env.pad = PadAxes{1, 0};
  dt = 1.0f;  // clamped to 0.05 s: 49 px per frame
  run();
  EXPECT_NEAR(input.pointer_pos.x, 689, 0.01f);
  // Thirty frames of 49 px would run far past the edge; the pointer stops at 1278, 2 px short of
  // the right side.
  for (int i = 0; i < 30; ++i) run();
  EXPECT_FLOAT_EQ(input.pointer_pos.x, 1278);
  // A screen too small for the margins keeps the pointer at its centre.
  RawInput raw;
  // With 2 px kept free on both sides, a 3 px width would leave a lowest position of 2 above a
  // highest of 1. The hook must not clamp to such a reversed range, so it falls back to the
  // centre, 1.5. The call is direct because run() fixes the screen at 1280 x 800.
  raw.screen_rect = ScreenRect{{0, 0}, {3, 3}};
  raw.predicted_dt = 0.05f;
  preprocess_raw_input(HookRefs{input, hands, nav, motion, cc, keyboard}, raw, env, host);
  EXPECT_FLOAT_EQ(input.pointer_pos.x, 1.5f);
  EXPECT_FLOAT_EQ(input.pointer_pos.y, 1.5f);
}

// Both axes at full give 1100 × 0.01 = 11 points, with the sign turned for x and kept for y. The
// check multiplies by the points in a wheel step because the event carries steps.
TEST_F(Hook, RightStickScrolls) {
  env.pad = PadAxes{0, 0, 1, 1};
  RawInput out = run();
  ASSERT_EQ(out.events.size(), 1u);
  EXPECT_EQ(out.events[0].kind, RawKind::Wheel);
  // 1100 points a second for 10 ms, in wheel steps.
  EXPECT_NEAR(out.events[0].pos.x * points_per_wheel_step(), -11, 1e-3);
  EXPECT_NEAR(out.events[0].pos.y * points_per_wheel_step(), 11, 1e-3);
  // A deflection of 0.2 still counts as rest here, while the left stick's live range already
  // starts at 0.18. The repaint count staying at 1 shows that a resting stick does not keep asking
  // for frames.
  env.pad = PadAxes{0, 0, 0.2f, -0.2f};
  EXPECT_TRUE(run().events.empty());
  EXPECT_EQ(host.repaints, 1);
}

TEST_F(Hook, FirstAClicksAtTheCentre) {
  // No pointer has been shown yet, so the hook places it at the centre and sends a move ahead of
  // the click. Press and release both come out of this one frame.
  queue_pointer_button(input, btn::A);
  RawInput out = run();
  ASSERT_EQ(out.events.size(), 3u);
  EXPECT_EQ(out.events[0].kind, RawKind::PointerMoved);
  EXPECT_EQ(out.events[1].kind, RawKind::PointerButton);
  EXPECT_TRUE(out.events[1].pressed);
  EXPECT_EQ(out.events[2].kind, RawKind::PointerButton);
  EXPECT_FALSE(out.events[2].pressed);
  for (const RawEvent& e : out.events) {
    EXPECT_FLOAT_EQ(e.pos.x, 640);
    EXPECT_FLOAT_EQ(e.pos.y, 400);
  }
  EXPECT_TRUE(input.pointer_shown);
  // The next A clicks where the pointer is, without moving it.
  input.pointer_pos = ImVec2(10, 20);
  queue_pointer_button(input, btn::A);
  out = run();
  ASSERT_EQ(out.events.size(), 2u);
  EXPECT_FLOAT_EQ(out.events[0].pos.x, 10);
}

// The whole queue is worked off in one frame, in the order it was filled. Nine codes give one back
// and seven page changes. From Media, RB leads to Screen, the first LB returns to Media and the
// second goes on to Gamepad, which works because each step reads the page set by the one before.
TEST_F(Hook, ButtonsNavigate) {
  nav.page = Page::Media;
  for (std::uint16_t code : {btn::B, btn::RB, btn::LB, btn::LB, btn::Y, btn::View, btn::Menu, btn::Steam,
                             std::uint16_t(307)})
    queue_pointer_button(input, code);
  run();
  EXPECT_EQ(host.backs, 1);
  std::vector<Page> want{Page::Screen, Page::Media, Page::Gamepad, Page::Home, Page::Settings, Page::Gamepad,
                         Page::Home};
  ASSERT_EQ(host.pages.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(host.pages[i].first, want[i]) << i;
  EXPECT_TRUE(input.nav_code_queue.empty());
  EXPECT_GE(host.repaints, 1);

  // Outside the order the shoulders do nothing.
  host.pages.clear();
  // The page is Home after the last button above, and this order does not contain it, so there is
  // no neighbour to step to.
  host.order = {Page::Clock, Page::Settings};
  queue_pointer_button(input, btn::LB);
  queue_pointer_button(input, btn::RB);
  run();
  EXPECT_TRUE(host.pages.empty());
}

// The seventeenth code pushes out the oldest one and is itself kept: the size stays 16, B is at
// the back and an A is still at the front.
TEST_F(Hook, QueueKeepsTheLastSixteen) {
  for (int i = 0; i < 16; ++i) queue_pointer_button(input, btn::A);
  queue_pointer_button(input, btn::B);
  ASSERT_EQ(input.nav_code_queue.size(), 16u);
  EXPECT_EQ(input.nav_code_queue.back(), btn::B);
  EXPECT_EQ(input.nav_code_queue.front(), btn::A);
}

// While the pad drives a game or a bind is being captured, queued buttons are thrown away and not
// kept for later. Otherwise the B queued here would act as a back once the mode ends.
TEST_F(Hook, LiveGamepadOrCaptureFreezesThePointer) {
  for (int mode = 0; mode < 2; ++mode) {
    env.pad_live = mode == 0;
    env.capture_mode = mode == 1;
    env.pad = PadAxes{1, 1};
    queue_pointer_button(input, btn::B);
    RawInput out = run();
    EXPECT_TRUE(out.events.empty());
    EXPECT_TRUE(input.nav_code_queue.empty());
    EXPECT_EQ(host.backs, 0);
    EXPECT_FALSE(input.pointer_shown);
  }
}

// A quick 60 px in 0.2 s is enough by itself. A slow drag must cover 0.3 of the card's width, held
// between 72 and 260 px: a width of 200 gives 60, raised to 72, so 80 passes; a width of 1000
// gives 300, lowered to 260, so 250 fails and 265 passes. A failed horizontal drag still leaves a
// record, with direction 0.
TEST_F(Hook, CardSwipes) {
  struct Row {
    float dx, dy;  // final movement, reached in two moves
    double secs;
    float card_width;
    int want;       // direction; 2 = no record (drag dropped)
  } rows[] = {
      {60, 0, 0.2, 300, 1},
      {-60, 0, 0.2, 300, -1},
      {60, 0, 0.5, 300, 0},   // slow and short of 90 px
      {95, 0, 0.5, 300, 1},   // slow but past 0.3 × width
      {80, 0, 0.5, 200, 1},   // threshold at least 72
      {250, 0, 0.5, 1000, 0}, // threshold at most 260 ...
      {265, 0, 0.5, 1000, 1}, // ... reached
      {0, 13, 0.2, 300, 2},   // vertical first: the page scrolls
  };
  for (const Row& r : rows) {
    input = InputHookState{};
    // The card must be listed before the press, because the hook looks up what lies under the
    // press when it lands.
    input.swipe_cards.push_back(SwipeCard{7, ScreenRect{{100, 100}, {100 + r.card_width, 180}}});
    run({RawEvent::button_event({150, 140}, MouseButton::Primary, true)});
    ASSERT_TRUE(input.card_drag);
    clock.advance_s(r.secs / 2);
    // The whole vertical part comes with the first move, so in the last row the drag is vertical
    // before it has any sideways movement.
    run({RawEvent::moved({150 + r.dx / 2, 140 + r.dy})});
    clock.advance_s(r.secs / 2);
    run({RawEvent::moved({150 + r.dx, 140 + r.dy})});
    run({RawEvent::button_event({150 + r.dx, 140 + r.dy}, MouseButton::Primary, false)});
    EXPECT_FALSE(input.card_drag);
    if (r.want == 2) {
      EXPECT_TRUE(input.card_swipes.empty()) << r.dx;
      continue;
    }
    ASSERT_EQ(input.card_swipes.size(), 1u) << r.dx;
    EXPECT_EQ(input.card_swipes[0].direction, r.want) << r.dx << " in " << r.secs;
    EXPECT_EQ(input.card_swipes[0].id, 7u);
    // This holds for direction 0 as well: a card that springs back has still used up the press.
    EXPECT_EQ(hand().owner, HandOwner::CardSwipe) << "the fling's release is no tap";
  }
}

TEST_F(Hook, CardSwipeRecordReplacesTheOldOneAndTopCardWins) {
  // Both cards contain the point (50, 50) and the later entry in the list wins, so id 2 gets the
  // drag. The old record for id 2 has direction 0; a single record with direction 1 at the end
  // shows that it was replaced and not added to.
  input.swipe_cards = {{1, {{0, 0}, {400, 400}}}, {2, {{0, 0}, {400, 100}}}};
  input.card_swipes.push_back(CardSwipe{clock.now(), 2, 0, 0, 400});
  run({RawEvent::touch(1, TouchPhase::Start, {50, 50})});
  ASSERT_TRUE(input.card_drag);
  EXPECT_EQ(input.card_drag->id, 2u);
  run({RawEvent::touch(1, TouchPhase::Move, {150, 52})});
  EXPECT_EQ(hand().owner, HandOwner::CardSwipe);
  run({RawEvent::touch(1, TouchPhase::End, {150, 52})});
  ASSERT_EQ(input.card_swipes.size(), 1u);
  EXPECT_EQ(input.card_swipes[0].direction, 1);
  // The claimed swipe is not also a page swipe.
  EXPECT_TRUE(host.pages.empty());
  EXPECT_TRUE(host.gestures.empty());
}

// Fingers that stay put make a tap after 0.2 s and a long press after 0.8 s. In the pinch rows the
// middle stays at x 640 while the distance goes from 80 to 480 px or back, so the change of
// distance decides and not a shared movement. One finger reaches the binds in capture mode alone,
// and even then its tap is not reported.
TEST_F(Hook, TouchGesturesToTheBinds) {
  struct Row {
    std::vector<ImVec2> from, to;
    double secs;
    bool capture;
    std::optional<TouchGesture> want;
  } rows[] = {
      {{{100, 100}, {200, 100}}, {{100, 100}, {200, 100}}, 0.2, false,
       TouchGesture{2, GestureKind::Tap, SwipeDir::None, 2}},
      {{{100, 100}, {200, 100}}, {{100, 100}, {200, 100}}, 0.8, false,
       TouchGesture{2, GestureKind::LongPress, SwipeDir::None, 2}},
      {{{300, 100}, {400, 100}, {500, 100}}, {{100, 100}, {200, 100}, {300, 100}}, 0.3, false,
       TouchGesture{2, GestureKind::Swipe, SwipeDir::Left, 3}},
      {{{300, 300}, {400, 300}}, {{300, 500}, {400, 500}}, 0.3, false,
       TouchGesture{2, GestureKind::Swipe, SwipeDir::Down, 2}},
      {{{600, 400}, {680, 400}}, {{400, 400}, {880, 400}}, 0.3, false,
       TouchGesture{2, GestureKind::PinchOut, SwipeDir::None, 2}},
      {{{400, 400}, {880, 400}}, {{600, 400}, {680, 400}}, 0.3, false,
       TouchGesture{2, GestureKind::PinchIn, SwipeDir::None, 2}},
      {{{100, 100}}, {{100, 100}}, 0.2, false, std::nullopt},  // a plain click
      {{{100, 100}}, {{100, 100}}, 0.2, true, std::nullopt},   // not captured either
      {{{100, 100}}, {{100, 100}}, 0.9, true, TouchGesture{2, GestureKind::LongPress, SwipeDir::None, 1}},
      {{{100, 100}}, {{100, 300}}, 0.3, true, TouchGesture{2, GestureKind::Swipe, SwipeDir::Down, 1}},
  };
  for (const Row& r : rows) {
    host.gestures.clear();
    env.capture_mode = r.capture;
    std::vector<RawEvent> down, move, up;
    for (std::size_t i = 0; i < r.from.size(); ++i) {
      // Ids start at 1 and stay the same through the three lists, which is how the hook matches a
      // finger's move and lift to its landing.
      down.push_back(RawEvent::touch(i + 1, TouchPhase::Start, r.from[i]));
      move.push_back(RawEvent::touch(i + 1, TouchPhase::Move, r.to[i]));
      up.push_back(RawEvent::touch(i + 1, TouchPhase::End, r.to[i]));
    }
    run(down);
    // All the time passes before the move. The move and the lift then share one instant, so the
    // row's duration is the gesture's whole length.
    clock.advance_s(r.secs);
    run(move);
    run(up);
    if (!r.want) {
      EXPECT_TRUE(host.gestures.empty()) << r.from.size() << " " << r.secs;
      continue;
    }
    ASSERT_EQ(host.gestures.size(), 1u) << int(r.want->kind);
    EXPECT_EQ(host.gestures[0], *r.want) << int(host.gestures[0].kind) << " " << int(host.gestures[0].dir);
  }
}

// Follows one swipe from the press to the page change. The finger goes from 900 to 700, which is
// -200, but the page is only at -170, as the first 30 px serve to recognise the drag. The lift
// plays one cue and starts a slide; the host is not asked for a page until that slide has ended.
TEST_F(Hook, OneFingerSwipeTurnsThePageOnce) {
  env.handheld = true;
  nav.page = Page::Clock;
  // The same finger arrives as touches and as the pointer.
  run({RawEvent::touch(1, TouchPhase::Start, {900, 400}),
       RawEvent::button_event({900, 400}, MouseButton::Primary, true)});
  clock.advance_s(0.05);
  run({RawEvent::touch(1, TouchPhase::Move, {870, 401}), RawEvent::moved({870, 401})});
  clock.advance_s(0.05);
  run({RawEvent::touch(1, TouchPhase::Move, {700, 405}), RawEvent::moved({700, 405})});
  EXPECT_FLOAT_EQ(motion.page_offset, -170);  // the page follows the finger from the threshold
  clock.advance_s(0.1);
  run({RawEvent::touch(1, TouchPhase::End, {500, 405}), RawEvent::moved({500, 405}),
       RawEvent::button_event({500, 405}, MouseButton::Primary, false)});
  ASSERT_EQ(host.cues.size(), 1u);
  EXPECT_EQ(host.cues[0], NavCue::Navigate);
  EXPECT_TRUE(host.gestures.empty());
  ASSERT_TRUE(motion.slide.running);
  EXPECT_EQ(motion.slide.target, Page::Timers);
  EXPECT_LT(motion.slide.to, 0);
  ASSERT_TRUE(input.last_gesture);
  // The slide ends with one quiet switch.
  clock.advance_s(1);
  // The slide finishes through the callback. Exactly one recorded page shows that neither the
  // touch copy nor the pointer copy of the swipe switched pages earlier, and the flag shows that
  // this switch was quiet.
  advance_page_slide(motion, nav, clock.now(), [&](Page p) { host.go_to_page(p); });
  ASSERT_EQ(host.pages.size(), 1u);
  EXPECT_EQ(host.pages[0], std::make_pair(Page::Timers, true));
}

// With animations off there is no slide to wait for, so the page changes in the frame of the lift.
// A swipe to the right plays the Back cue, where the one to the left above plays Navigate.
TEST_F(Hook, SwipeWithoutAnimationsSwitchesAtOnce) {
  env.animations = false;
  finger({300, 400}, {700, 400}, 0.2);
  ASSERT_EQ(host.cues.size(), 1u);
  EXPECT_EQ(host.cues[0], NavCue::Back);
  ASSERT_EQ(host.pages.size(), 1u);
  EXPECT_EQ(host.pages[0].first, Page::Settings);
  EXPECT_FALSE(motion.slide.running);
}

// The first finger covers 400 px, a distance that turns the page in 0.2 s, but takes 0.8 s. The
// second is quick, but its 200 px down against 300 px across is too steep.
TEST_F(Hook, SlowOrSteepSingleFingerIsNoGesture) {
  finger({300, 400}, {700, 400}, 0.8);
  finger({300, 400}, {600, 600}, 0.2);
  EXPECT_TRUE(host.cues.empty());
  EXPECT_TRUE(host.gestures.empty());
}

TEST_F(Hook, SwipeUpClosesAnOpenControlCentre) {
  set_control_centre_open(cc, true, false, clock.now());
  finger({640, 600}, {640, 200}, 0.2);
  // A vertical single-finger move is no swipe; a horizontal one is, but it
  // does not turn the page while the centre is open.
  EXPECT_TRUE(cc.open);
  finger({300, 400}, {700, 400}, 0.2);
  EXPECT_TRUE(cc.open);
  EXPECT_TRUE(host.cues.empty());
  // The horizontal swipe still takes the press although no page turns, so its lift cannot pass for
  // a tap on something in the centre.
  EXPECT_EQ(hand().owner, HandOwner::Gesture);
}

// No move comes between press and release, so the hook has to compare the two positions itself:
// 300 px across and 20 down is a swipe to the right. The recorded list is not cleared, so the
// count staying at 1 means that the 5 px click and the abandoned press added nothing.
TEST_F(Hook, CaptureTurnsMouseDragsIntoSwipes) {
  env.capture_mode = true;
  run({RawEvent::button_event({100, 100}, MouseButton::Primary, true)});
  run({RawEvent::button_event({400, 120}, MouseButton::Primary, false)});
  ASSERT_EQ(host.gestures.size(), 1u);
  EXPECT_EQ(host.gestures[0], (TouchGesture{2, GestureKind::Swipe, SwipeDir::Right, 1}));
  run({RawEvent::button_event({100, 100}, MouseButton::Primary, true)});
  run({RawEvent::button_event({105, 100}, MouseButton::Primary, false)});
  EXPECT_EQ(host.gestures.size(), 1u);  // taps are not reported
  run({RawEvent::button_event({100, 100}, MouseButton::Primary, true)});
  run({RawEvent::gone()});
  run({RawEvent::button_event({400, 400}, MouseButton::Primary, false)});
  EXPECT_EQ(host.gestures.size(), 1u);  // leaving the window forgets the press
}

// A pull opens the centre when it starts in the top band, goes far enough and is quick enough;
// each failing row breaks one of these. While the finger is down the panel follows it one to one:
// a pull of 100 leaves 400 - 100 = 300 px hidden.
TEST_F(Hook, PullDownFromTheTopBand) {
  env.handheld = true;
  struct Row {
    float start_y, pull;
    double secs;
    bool opens;
  } rows[] = {
      {20, 100, 0.5, true},
      {20, 100, 1.2, false},  // too slow
      {20, 80, 0.5, false},   // not far enough
      {60, 100, 0.5, false},  // below the band
  };
  for (const Row& r : rows) {
    cc = ControlCentreState{};
    // A closed centre, 400 px high and wholly hidden. The height is set by hand because these
    // tests draw no panel that could supply it.
    cc.height = 400;
    cc.hidden = 400;
    run({RawEvent::button_event({640, r.start_y}, MouseButton::Primary, true)});
    clock.advance_s(r.secs);
    run({RawEvent::moved({640, r.start_y + r.pull})});
    if (r.start_y < 52) {
      EXPECT_FLOAT_EQ(cc.pull, r.pull);
      EXPECT_FLOAT_EQ(cc.hidden, 400 - r.pull);
    }
    run({RawEvent::button_event({640, r.start_y + r.pull}, MouseButton::Primary, false)});
    EXPECT_EQ(cc.open, r.opens) << r.start_y << " " << r.pull << " " << r.secs;
    // The pull goes back to zero whether or not the centre opened, so that the next press starts
    // from nothing.
    EXPECT_EQ(cc.pull, 0);
    if (!r.opens && r.start_y < 52) {
      EXPECT_TRUE(cc.animating);  // slides back up
      EXPECT_FALSE(cc.opening);
    }
  }
}

// Three ways to close, measured on a height of 400: a quick flick, more than 30 % hidden, or more
// than 70 px. Slowly moved, 130 px is 32.5 % and closes; 75 px is just 18.75 % but passes 70 px
// and closes too; 60 px meets neither and returns.
TEST_F(Hook, FlickUpClosesTheOpenCentre) {
  env.handheld = true;
  struct Row {
    float up;
    double secs;
    bool closes;
  } rows[] = {
      {60, 0.2, true},    // quick flick
      {60, 0.6, false},   // slow and only 15 % hidden: returns
      {130, 0.6, true},   // slow but more than 30 % hidden
      {75, 0.6, true},    // slow past 70 px
  };
  for (const Row& r : rows) {
    cc = ControlCentreState{};
    cc.height = 400;
    set_control_centre_open(cc, true, false, clock.now());
    run({RawEvent::button_event({640, 300}, MouseButton::Primary, true)});
    clock.advance_s(r.secs);
    run({RawEvent::moved({640, 300 - r.up})});
    EXPECT_FLOAT_EQ(cc.hidden, r.up);
    run({RawEvent::button_event({640, 300 - r.up}, MouseButton::Primary, false)});
    // The result is read from the direction of the animation, which runs both ways: on to closed,
    // or back to open.
    EXPECT_EQ(cc.animating && !cc.opening, r.closes) << r.up << " in " << r.secs;
    if (!r.closes) { EXPECT_TRUE(cc.animating && cc.opening); }
  }
}

TEST_F(Hook, LongPressBecomesSecondaryClickOnlyOnTheHandheld) {
  for (bool handheld : {true, false}) {
    env.handheld = handheld;
    run({RawEvent::button_event({300, 300}, MouseButton::Primary, true)});
    clock.advance_s(1.0);
    // The finger has drifted 4 px across and 2 down, which still counts as holding still. The
    // whole secondary click is put in ahead of the primary release in this one frame, which is why
    // two secondary events are expected, a press and a release.
    RawInput out = run({RawEvent::button_event({304, 302}, MouseButton::Primary, false)});
    int secondary = 0;
    for (const RawEvent& e : out.events)
      if (e.kind == RawKind::PointerButton && e.button == MouseButton::Secondary) ++secondary;
    EXPECT_EQ(secondary, handheld ? 2 : 0);
    EXPECT_EQ(out.events.back().kind, RawKind::PointerButton);
    EXPECT_EQ(out.events.back().button, MouseButton::Primary) << "the release passes last";
    // The long press holds the press: its primary release taps nothing.
    EXPECT_EQ(hand().owner == HandOwner::LongPress, handheld);
  }
}

// The hand's record as the hook writes it: one press for a finger and its
// pointer, and its farthest distance with the move that comes with the lift.
TEST_F(Hook, TheHandCountsTheMoveThatComesWithTheLift) {
  using E = RawEvent;
  for (bool handheld : {false, true}) {
    SCOPED_TRACE(handheld);
    env.handheld = handheld;
    const ImVec2 p(300, 300), off(540, 300);
    // Time moves on before the press, so the start time checked below can belong to this press
    // alone and not to the one from the pass before.
    clock.advance_s(2);
    run({E::touch(1, TouchPhase::Start, p), E::moved(p), E::button_event(p, MouseButton::Primary, true)});
    EXPECT_TRUE(hand().down);
    EXPECT_EQ(hand().since, clock.now());
    clock.advance_s(0.1);
    run({E::touch(1, TouchPhase::Move, p + ImVec2(1, 0)), E::moved(p + ImVec2(1, 0))});
    EXPECT_TRUE(hand_still(hand()));
    // A flick: the last move and the lift in one frame.
    run({E::touch(1, TouchPhase::Move, off), E::moved(off), E::touch(1, TouchPhase::End, off),
         E::button_event(off, MouseButton::Primary, false), E::gone()});
    EXPECT_FALSE(hand().down);
    // The distance is 540 - 300 = 240, although the last frame before the lift had the finger just
    // 1 px away. If the move in the lift's own frame were not counted, this flick would pass for a
    // tap.
    EXPECT_FLOAT_EQ(hand().farthest, 240);
    EXPECT_FALSE(is_tap(hand(), TapAsk{0, true, true, false}));
  }
}

// A lift and the next press in one frame, as after a stalled frame: each
// event is judged by its own press, so the gesture ends as it does when the
// next press comes a frame later. A finger brings the pointer made of it.
TEST_F(Hook, ALiftAndTheNextPressInOneFrameEndEachByItsOwnPress) {
  using E = RawEvent;
  env.handheld = true;
  struct Case {
    const char* what;
    ImVec2 from, to;
    double secs;  // from the press to the lift, in five frames
    std::function<void(const std::vector<RawEvent>& lift_frame)> check;
  };
  // Counts button events and not clicks, so one full secondary click gives 2.
  const auto secondary_clicks = [](const std::vector<RawEvent>& events) {
    return std::count_if(events.begin(), events.end(),
                         [](const RawEvent& e) { return e.kind == RawKind::PointerButton && e.button == MouseButton::Secondary; });
  };
  const Case cases[] = {
      {"a slow drag to the right springs back", {600, 400}, {660, 400}, 1.2,
       [&](const std::vector<RawEvent>&) {
         EXPECT_TRUE(host.cues.empty());
         EXPECT_TRUE(host.pages.empty());
         EXPECT_EQ(nav.page, Page::Clock);
       }},
      {"a long press clicks secondarily", {300, 300}, {304, 302}, 1.0,
       [&](const std::vector<RawEvent>& lift_frame) {
         EXPECT_EQ(secondary_clicks(lift_frame), 2);
         EXPECT_TRUE(host.pages.empty());
       }},
      {"a pull from the top band opens the control centre", {640, 20}, {640, 130}, 0.5,
       [&](const std::vector<RawEvent>& lift_frame) {
         EXPECT_TRUE(cc.open);
         EXPECT_EQ(secondary_clicks(lift_frame), 0);
       }},
  };
  const ImVec2 next(200, 500);
  // Each case runs four times: by pointer or by finger, and with the next press a frame later or
  // in the lift's own frame. The same check must hold in all four, which is what shows that
  // sharing a frame changes nothing.
  for (const Case& c : cases)
    for (const bool finger : {false, true}) {
      for (const bool together : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + (finger ? ", a finger" : ", the pointer") +
                     (together ? ", the next press in the lift's frame" : ", the next press a frame later"));
        // Everything a gesture can change is put back except the presses. Those carry over from
        // run to run, so each run has to end with its last press released.
        input = InputHookState{};
        nav = NavState{};
        nav.page = Page::Clock;
        motion = PageMotion{};
        cc = ControlCentreState{};
        cc.height = 400;
        cc.hidden = 400;
        host.cues.clear();
        host.pages.clear();
        std::vector<E> down{E::moved(c.from), E::button_event(c.from, MouseButton::Primary, true)};
        if (finger) down.insert(down.begin(), E::touch(1, TouchPhase::Start, c.from));
        run(down);
        // Five equal steps: the slow drag moves 12 px every 0.24 s, so the hook sees a steady
        // movement and not one jump at the end.
        for (int i = 1; i <= 5; ++i) {
          clock.advance_s(c.secs / 5);
          const ImVec2 at = c.from + (c.to - c.from) * (static_cast<float>(i) / 5);
          std::vector<E> move{E::moved(at)};
          if (finger) move.insert(move.begin(), E::touch(1, TouchPhase::Move, at));
          run(move);
        }
        std::vector<E> lift{E::button_event(c.to, MouseButton::Primary, false)};
        if (finger) {
          lift.insert(lift.begin(), E::touch(1, TouchPhase::End, c.to));
          lift.push_back(E::gone());
        }
        std::vector<E> press{E::moved(next), E::button_event(next, MouseButton::Primary, true)};
        if (finger) press.insert(press.begin(), E::touch(2, TouchPhase::Start, next));
        std::vector<RawEvent> lift_frame;
        if (together) {
          // The lift's events stay ahead of the new press. After them the latest press is the new
          // one, so a hook that judged the lift by the latest press would measure the wrong start
          // point and time.
          lift.insert(lift.end(), press.begin(), press.end());
          lift_frame = run(lift).events;
        } else {
          // Kept apart from the next run, because the check looks at the frame in which the lift
          // came.
          lift_frame = run(lift).events;
          clock.advance_s(0.016);
          run(press);
        }
        c.check(lift_frame);
        EXPECT_TRUE(hand().down) << "the next press is down";
        EXPECT_EQ(hand().owner, HandOwner::None) << "and nothing took it";
        // Lets go of the second press, so that the next run starts with nothing held.
        std::vector<E> up{E::button_event(next, MouseButton::Primary, false)};
        if (finger) up.insert(up.begin(), E::touch(2, TouchPhase::End, next));
        run(up);
      }
    }
}

TEST_F(Hook, PointerDragTurnsPagesOnlyOnTheHandheld) {
  pointer_drag({900, 400}, {700, 402}, 0.6);
  EXPECT_EQ(motion.page_offset, 0);
  EXPECT_FALSE(motion.slide.running);
  env.handheld = true;
  pointer_drag({900, 400}, {600, 402}, 0.6);  // slow, 150 px past the threshold of 1152: turns
  EXPECT_TRUE(motion.slide.running);
  EXPECT_EQ(motion.slide.target, Page::Clock);
  ASSERT_EQ(host.cues.size(), 1u);
  // A new press ends the slide at once, switching quietly.
  run({RawEvent::button_event({10, 400}, MouseButton::Primary, true)});
  // The press does not cancel the turn: the slide stops and the switch it was heading for is made
  // at once, in the press's own frame.
  EXPECT_FALSE(motion.slide.running);
  ASSERT_EQ(host.pages.size(), 1u);
  EXPECT_TRUE(host.pages[0].second);
}

TEST_F(Hook, WidgetDragHoldsThePageStill) {
  env.handheld = true;
  // Stands in for a slider that claims the press in the toolkit's frame. The claim is there before
  // the first move arrives, so the hook leaves the page where it is.
  const auto slider_takes_it = [&] { hand_take(hand(), HandOwner::Control, 99); };
  pointer_drag({900, 400}, {600, 400}, 0.6, slider_takes_it);
  EXPECT_FALSE(motion.slide.running);
  EXPECT_EQ(motion.page_offset, 0);
  // The page's own scroll area does not count as taken.
  motion.page_scroll_id = 99;
  // The owner's id now equals the page's own scroll id. Without that exception, a page that can
  // scroll would claim its presses and could not be turned by a drag.
  pointer_drag({900, 400}, {600, 400}, 0.6, [&] { hand_take(hand(), HandOwner::ScrollBar, 99); });
  EXPECT_TRUE(motion.slide.running);
}

}  // namespace
}  // namespace vtl

namespace vtl {
namespace {

// Each way of clicking, at a point: what reaches the toolkit over its frames.
using ClickWay = std::function<std::vector<RawEvent>(ImVec2 at)>;

// Adds a keyboard with three keys set by hand: one that types text, one that sends a key and one
// that closes the keyboard. All three lie inside the panel, with a gap from x 534 to 600 between
// the first two.
class KeyboardHook : public Hook {
 protected:
  const KeyHit h_key{ImRect(480, 580, 534, 622), KeyAction::Type, KeyOutput{"h", std::nullopt}};
  const KeyHit enter{ImRect(600, 580, 658, 622), KeyAction::Type, KeyOutput{std::nullopt, ImGuiKey_Enter}};
  const KeyHit done{ImRect(960, 494, 1026, 538), KeyAction::Done, {}};

  // The hook works from the panel and the key rectangles, which are filled in here because no
  // keyboard is drawn. Starting from a new state also drops what an earlier click left behind.
  void open_keyboard() {
    keyboard = KeyboardState{};
    keyboard.open = true;
    keyboard.panel = ImRect(240, 480, 1040, 700);
    keyboard.hits = {h_key, enter, done};
  }
  // What reaches the toolkit over the frames, one event list each.
  std::vector<RawEvent> frames(std::vector<std::vector<RawEvent>> each) {
    // Joins the events of all the frames, so a press in one frame and its release in the next can
    // be judged as one click. The clock does not move between them.
    std::vector<RawEvent> seen;
    for (auto& events : each) {
      RawInput out = run(std::move(events));
      seen.insert(seen.end(), out.events.begin(), out.events.end());
    }
    return seen;
  }
  // Boils the events down to one string. Enter is counted on its press alone, so a press and its
  // release give one "<enter>".
  static std::string typed(const std::vector<RawEvent>& events) {
    std::string out;
    for (const RawEvent& e : events) {
      if (e.kind == RawKind::Text) out += e.text;
      if (e.kind == RawKind::Key && e.pressed && e.key == ImGuiKey_Enter) out += "<enter>";
    }
    return out;
  }
};

TEST_F(KeyboardHook, EveryWayOfClickingTypesOnTheKeyboardAndPressesDone) {
  using E = RawEvent;
  const struct {
    const char* what;
    ClickWay click;
  } ways[] = {
      {"mouse button",
       [&](ImVec2 at) {
         return frames({{E::moved(at), E::button_event(at, MouseButton::Primary, true)},
                        {E::button_event(at, MouseButton::Primary, false)}});
       }},
      {"touch",
       [&](ImVec2 at) {
         return frames({{E::touch(1, TouchPhase::Start, at), E::moved(at), E::button_event(at, MouseButton::Primary, true)},
                        {E::touch(1, TouchPhase::End, at), E::button_event(at, MouseButton::Primary, false), E::gone()}});
       }},
      {"controller A",
       [&](ImVec2 at) {
         // The pointer has to count as shown, or A would place it at the screen's centre first and
         // click there. The code is put straight into the queue, and an empty frame is enough to
         // work it off.
         input.pointer_shown = true;
         input.pointer_pos = at;
         input.nav_code_queue = {btn::A};
         return frames({{}});
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    // Opened anew for each way of clicking, since the Done key at the end of the loop below closes
    // it.
    open_keyboard();
    std::string text;
    for (const KeyHit& k : {h_key, enter, done}) {
      const std::vector<RawEvent> seen = way.click(k.rect.GetCenter());
      for (const RawEvent& e : seen)
        if (e.kind == RawKind::PointerButton && e.pressed) {
          EXPECT_FALSE(keyboard.panel->Contains(e.pos)) << "the toolkit never sees a press on the panel";
        }
      text += typed(seen);
    }
    EXPECT_EQ(text, "h<enter>");
    EXPECT_FALSE(keyboard.open) << "done closed it";
    EXPECT_FALSE(hands.any_down()) << "the keyboard holds no press";
  }
}

// A key takes only a press and a release that both landed on it: the tap on
// a field that opens the keyboard ends over a key that was not there when it
// began.
TEST_F(KeyboardHook, APressThatDidNotLandOnTheKeyTypesNothing) {
  using E = RawEvent;
  const ImVec2 field(640, 200);  // a text field above the panel
  const ImVec2 gap(560, 601);    // on the panel, between two keys
  // The centre of the first key is (507, 601). The sliding case thus goes from x 492 to 522, both
  // inside 480 to 534: landing and lifting on the same key is not enough when the finger travels
  // 30 px between them.
  const ImVec2 h = h_key.rect.GetCenter(), enter_at = enter.rect.GetCenter();
  const struct {
    const char* what;
    ImVec2 press, release;
    bool toolkit_press;  // the press is the toolkit's (begun off the panel)
  } cases[] = {
      {"begun on a field, ended on a key", field, h, true},
      {"begun between keys, ended on a key", gap, h, false},
      {"begun on one key, ended on another", enter_at, h, false},
      {"begun on a key, ended off the panel", h, field, false},
      {"slid across its own key", h - ImVec2(15, 0), h + ImVec2(15, 0), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool touch : {false, true}) {
      SCOPED_TRACE(touch ? "touch" : "mouse");
      open_keyboard();
      std::vector<E> down{E::moved(c.press), E::button_event(c.press, MouseButton::Primary, true)};
      std::vector<E> move{E::moved(c.release)};
      std::vector<E> up{E::button_event(c.release, MouseButton::Primary, false)};
      if (touch) {
        down.insert(down.begin(), E::touch(1, TouchPhase::Start, c.press));
        move.insert(move.begin(), E::touch(1, TouchPhase::Move, c.release));
        up.insert(up.begin(), E::touch(1, TouchPhase::End, c.release));
        up.push_back(E::gone());
      }
      const std::vector<RawEvent> seen = frames({down, move, up});
      EXPECT_EQ(typed(seen), "");
      int buttons = 0;
      for (const RawEvent& e : seen) buttons += e.kind == RawKind::PointerButton;
      // Where the press began decides for both events. Begun on the field, the press and its
      // release both pass, even though the release is over a key; otherwise the toolkit would hold
      // the button down for good. Begun on the panel, neither passes, even when the release is off
      // it.
      EXPECT_EQ(buttons, c.toolkit_press ? 2 : 0) << "a press on the panel and its release stay off the toolkit";
      EXPECT_TRUE(keyboard.open);
      EXPECT_FALSE(hands.any_down()) << "the keyboard holds no press";
    }
  }
}

// A finger that landed on the keyboard stays the keyboard's when the
// keyboard closes under it (B, say): its swipe neither turns the page nor
// reaches the binds, and its lift types nothing. The next finger is the
// screen's again.
TEST_F(KeyboardHook, AFingerOnThePanelStaysItsWhenItClosesUntilItLifts) {
  using E = RawEvent;
  env.handheld = true;
  nav.page = Page::Clock;
  for (const int fingers : {1, 2}) {
    SCOPED_TRACE(fingers);
    open_keyboard();
    const ImVec2 a = h_key.rect.GetCenter();
    std::vector<E> down{E::touch(1, TouchPhase::Start, a), E::moved(a), E::button_event(a, MouseButton::Primary, true)};
    // The second finger lands 30 px lower, at y 631: below the key, which ends at 622, but still
    // on the panel.
    if (fingers == 2) down.push_back(E::touch(2, TouchPhase::Start, a + ImVec2(0, 30)));
    run(std::move(down));
    // The keyboard goes away between two frames with the fingers still down. From here on the
    // panel can no longer tell whose they are, so the hook must remember it from the landing.
    keyboard.open = false;
    keyboard.panel.reset();
    keyboard.hits.clear();
    std::string text;
    for (const float x : {500.0f, 300.0f}) {
      clock.advance_s(0.05);
      std::vector<E> move{E::touch(1, TouchPhase::Move, ImVec2(x, a.y)), E::moved(ImVec2(x, a.y))};
      if (fingers == 2) move.push_back(E::touch(2, TouchPhase::Move, ImVec2(x, a.y + 30)));
      text += typed(run(std::move(move)).events);
      // The finger goes from 507 to 300 in 0.1 s on the handheld, which would drag the page along
      // if the press belonged to the screen.
      EXPECT_EQ(motion.page_offset, 0.0f);
    }
    std::vector<E> up{E::touch(1, TouchPhase::End, ImVec2(300, a.y)),
                      E::button_event(ImVec2(300, a.y), MouseButton::Primary, false)};
    if (fingers == 2) up.push_back(E::touch(2, TouchPhase::End, ImVec2(300, a.y + 30)));
    text += typed(run(std::move(up)).events);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(host.gestures.empty());
    EXPECT_FALSE(motion.slide.running);
    EXPECT_FALSE(hands.any_down()) << "the keyboard holds no finger";
  }
  // Uses finger id 1 again, so the keyboard's hold ended with the lift and does not stick to the
  // id.
  finger({900, 400}, {500, 400}, 0.2);
  EXPECT_TRUE(motion.slide.running) << "a finger that lands on the screen turns the page";
}

}  // namespace
}  // namespace vtl
