// The tap rule on the hand's record, without a window: gestures as the hook
// and the kit write them, and what each control under the finger is told.
#define IMGUI_DEFINE_MATH_OPERATORS
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "theme/hand.hpp"

namespace vtl {
namespace {

constexpr ImGuiID kA = 101, kB = 202;

// One control's view of the frame of the lift.
struct Seen {
  ImGuiID control;
  bool over;
  bool tapped;
};

struct Gesture {
  std::string name;
  std::function<void(Hand&)> make;  // from the press to the lift
  std::vector<Seen> controls;
  bool lifted = true;
  bool activated = false;
};

const auto t0 = std::chrono::steady_clock::time_point{} + std::chrono::seconds(5);

void down(Hand& h, ImVec2 at) { hand_goes_down(h, at, t0); }

TEST(HandTapRule, EachGestureTapsOnlyWhatItShould) {
  const ImVec2 p(100, 100);
  const std::vector<Gesture> rows = {
      {"still tap on the control that took it",
       [&](Hand& h) {
         down(h, p);
         hand_take(h, HandOwner::Button, kA);
         hand_moves(h, p + ImVec2(2, 1));
         hand_lifts(h, p + ImVec2(3, 0));
       },
       {{kA, true, true}, {kB, false, false}}},
      {"slow slide off",
       [&](Hand& h) {
         down(h, p);
         hand_take(h, HandOwner::Button, kA);
         for (float x = 10; x <= 80; x += 10) hand_moves(h, p + ImVec2(x, 0));
         hand_lifts(h, p + ImVec2(80, 0));
       },
       {{kA, false, false}, {kB, true, false}}},
      {"flick off, its last move arriving with the lift",
       [&](Hand& h) {
         down(h, p);
         hand_take(h, HandOwner::Button, kA);
         hand_moves(h, p + ImVec2(1, 0));
         hand_lifts(h, p + ImVec2(240, 0));
       },
       {{kA, false, false}, {kB, true, false}}},
      {"slide onto a control from empty space",
       [&](Hand& h) {
         down(h, p);
         hand_moves(h, p + ImVec2(0, 60));
         hand_lifts(h, p + ImVec2(0, 120));
       },
       {{kA, true, false}}},
      {"slide onto a control from another one",
       [&](Hand& h) {
         down(h, p);
         hand_take(h, HandOwner::Button, kB);
         hand_moves(h, p + ImVec2(50, 0));
         hand_lifts(h, p + ImVec2(100, 0));
       },
       {{kA, true, false}, {kB, false, false}}},
      {"still tap whose control a list moved from under the finger",
       [&](Hand& h) {
         down(h, p);
         hand_take(h, HandOwner::Button, kA);
         hand_lifts(h, p);
       },
       {{kA, false, true}, {kB, true, false}}},
      {"still tap whose press the toolkit saw elsewhere",
       [&](Hand& h) {
         down(h, p);
         hand_lifts(h, p + ImVec2(0, 1));
       },
       {{kA, true, true}, {kB, false, false}}},
      {"still tap just inside the still radius",
       [&](Hand& h) {
         down(h, p);
         hand_take(h, HandOwner::Button, kA);
         hand_lifts(h, p + ImVec2(kStillRadiusPt, 0));
       },
       {{kA, true, true}}},
      {"lift just past the still radius",
       [&](Hand& h) {
         down(h, p);
         hand_take(h, HandOwner::Button, kA);
         hand_lifts(h, p + ImVec2(kStillRadiusPt + 0.5f, 0));
       },
       {{kA, true, false}}},
      {"out and back: the farthest point counts, not the lift's",
       [&](Hand& h) {
         down(h, p);
         hand_take(h, HandOwner::Button, kA);
         hand_moves(h, p + ImVec2(40, 0));
         hand_lifts(h, p);
       },
       {{kA, true, false}}},
      {"keyboard or controller activation",
       [&](Hand&) {}, {{kA, true, true}}, false, true},
      {"long press",
       [&](Hand& h) {
         down(h, p);
         hand_take(h, HandOwner::Button, kA);
         hand_lifts(h, p);
         hand_take(h, HandOwner::LongPress);
       },
       {{kA, true, false}, {kB, true, false}, {0, true, false}}},
      {"a press a card swipe took",
       [&](Hand& h) {
         down(h, p);
         hand_take(h, HandOwner::Button, kA);
         hand_take(h, HandOwner::CardSwipe, kA);
         hand_lifts(h, p + ImVec2(3, 0));
       },
       {{kA, true, false}, {0, true, false}}},
      {"a press that closed a popup",
       [&](Hand& h) {
         down(h, p);
         hand_take(h, HandOwner::Popup);
         hand_lifts(h, p);
       },
       {{kA, true, false}, {0, true, false}}},
      {"the pointer left the window while down",
       [&](Hand& h) {
         down(h, p);
         hand_take(h, HandOwner::Button, kA);
         hand_gone(h);
         hand_lifts(h, p);
       },
       {{kA, true, false}}},
      {"a still press the control holds, not lifted yet",
       [&](Hand& h) {
         down(h, p);
         hand_take(h, HandOwner::Button, kA);
       },
       {{kA, true, false}}, false},
      {"an area that is no control, after a still tap on empty space",
       [&](Hand& h) {
         down(h, p);
         hand_lifts(h, p);
       },
       {{0, true, true}, {0, false, false}}},
      {"an area that is no control, after a still tap on a control",
       [&](Hand& h) {
         down(h, p);
         hand_take(h, HandOwner::Button, kA);
         hand_lifts(h, p);
       },
       {{0, true, false}, {kA, true, true}}},
  };
  for (const Gesture& g : rows) {
    SCOPED_TRACE(g.name);
    Hand h;
    g.make(h);
    for (const Seen& c : g.controls) {
      SCOPED_TRACE(c.control);
      EXPECT_EQ(is_tap(h, TapAsk{c.control, g.lifted, c.over, g.activated}), c.tapped);
    }
  }
}

TEST(HandTapRule, WhoMayTakeThePressFromWhom) {
  struct Row {
    HandOwner first, second, holder;
  } rows[] = {
      // A control keeps the press it took from the page's drag and the pull.
      {HandOwner::Button, HandOwner::Page, HandOwner::Button},
      {HandOwner::Control, HandOwner::Pull, HandOwner::Control},
      // The page's drag and the pull hand it on between them.
      {HandOwner::Page, HandOwner::Pull, HandOwner::Pull},
      {HandOwner::Pull, HandOwner::Page, HandOwner::Page},
      // The control the press went down on takes it back from the page's
      // drag (the toolkit tells it frames after the hook), not from a card
      // or a gesture.
      {HandOwner::Page, HandOwner::Control, HandOwner::Control},
      {HandOwner::Pull, HandOwner::Button, HandOwner::Button},
      {HandOwner::CardSwipe, HandOwner::Control, HandOwner::CardSwipe},
      {HandOwner::Gesture, HandOwner::Button, HandOwner::Gesture},
      // A card's swipe, a used-up gesture and a long press take it from a
      // button that waited; a slider that follows the pointer keeps it.
      {HandOwner::Button, HandOwner::CardSwipe, HandOwner::CardSwipe},
      {HandOwner::Button, HandOwner::LongPress, HandOwner::LongPress},
      {HandOwner::Page, HandOwner::Gesture, HandOwner::Gesture},
      {HandOwner::Control, HandOwner::Gesture, HandOwner::Control},
      {HandOwner::ScrollBar, HandOwner::CardSwipe, HandOwner::ScrollBar},
      // The own keyboard keeps what went down on it, and takes nothing held.
      {HandOwner::Keyboard, HandOwner::Gesture, HandOwner::Keyboard},
      {HandOwner::Keyboard, HandOwner::Button, HandOwner::Keyboard},
      {HandOwner::Page, HandOwner::Keyboard, HandOwner::Page},
  };
  for (const Row& r : rows) {
    Hand h;
    hand_goes_down(h, ImVec2(10, 10), t0);
    hand_take(h, r.first, 1);
    hand_take(h, r.second, 2);
    EXPECT_EQ(h.owner, r.holder) << static_cast<int>(r.first) << " then " << static_cast<int>(r.second);
    // A button that loses the press hears so.
    const bool lost = r.first == HandOwner::Button && r.holder != HandOwner::Button;
    EXPECT_EQ(h.cancelled, lost ? 1u : 0u) << static_cast<int>(r.first) << " then " << static_cast<int>(r.second);
  }
}

TEST(HandTapRule, OnlyTheControlThatHoldsThePressGivesItToThePage) {
  struct Row {
    HandOwner holder;
    ImGuiID gives;
    HandOwner after;
  } rows[] = {
      {HandOwner::Control, kA, HandOwner::Page},
      {HandOwner::Button, kA, HandOwner::Page},
      {HandOwner::Control, kB, HandOwner::Control},  // another control's
      {HandOwner::CardSwipe, kA, HandOwner::CardSwipe},
      {HandOwner::ScrollBar, kA, HandOwner::ScrollBar},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.holder));
    Hand h;
    down(h, ImVec2(10, 10));
    hand_take(h, r.holder, kA);
    hand_give_to_page(h, r.gives);
    EXPECT_EQ(h.owner, r.after);
    hand_lifts(h, ImVec2(10, 10));
    EXPECT_EQ(is_tap(h, TapAsk{kA, true, true, false}), r.after == HandOwner::Button || r.after == HandOwner::Control);
  }
}

TEST(HandRecord, APressAndTheFingerMadeOfItAreOnePressUntilTheNext) {
  Hand h;
  hand_goes_down(h, ImVec2(10, 10), t0);
  hand_take(h, HandOwner::Button, kA);
  // The pointer SDL makes of the same finger goes down a moment later.
  hand_goes_down(h, ImVec2(11, 10), t0 + std::chrono::milliseconds(1));
  EXPECT_EQ(h.at.x, 10);
  EXPECT_EQ(h.owner, HandOwner::Button);
  hand_lifts(h, ImVec2(10, 10));
  hand_lifts(h, ImVec2(300, 10));  // the finger's own lift after the pointer's: already up
  EXPECT_FALSE(h.down);
  EXPECT_TRUE(hand_still(h));
  EXPECT_EQ(h.owner, HandOwner::Button) << "the owner stays with the press after its lift";
  // The next press forgets it.
  hand_goes_down(h, ImVec2(50, 50), t0 + std::chrono::seconds(1));
  EXPECT_EQ(h.owner, HandOwner::None);
  EXPECT_EQ(h.farthest, 0);
  EXPECT_EQ(h.since, t0 + std::chrono::seconds(1));
}

// Every pointer's press in the record: a finger and the pointer made of it
// are one press, any other finger and the mouse apart are presses of their
// own, each with its own facts.
TEST(HandRecord, EachPointerGoesDownInAPressOfItsOwn) {
  Presses hands;
  const PointerKey mouse, one = PointerKey::finger(1), two = PointerKey::finger(2);
  const auto later = t0 + std::chrono::milliseconds(16);
  const std::uint32_t a = hands.goes_down(one, ImVec2(100, 100), t0);
  EXPECT_EQ(hands.goes_down(mouse, ImVec2(100.5f, 100), t0), a) << "the pointer made of the finger";
  const std::uint32_t b = hands.goes_down(two, ImVec2(100, 101), t0);
  EXPECT_NE(b, a) << "a second finger, even where the first landed";
  EXPECT_EQ(hands.moves(mouse, ImVec2(160, 100)), a);
  EXPECT_EQ(hands.lifts(two, ImVec2(100, 101)), b);
  EXPECT_TRUE(hand_still(*hands.find(b)));
  EXPECT_FALSE(hand_still(*hands.find(a)));
  EXPECT_EQ(hands.lifts(mouse, ImVec2(160, 100)), a);
  EXPECT_FALSE(hands.find(a)->down) << "up with its first pointer";
  EXPECT_EQ(hands.lifts(one, ImVec2(160, 100)), a) << "the finger's own lift still belongs to it";
  EXPECT_FALSE(hands.any_down());
  EXPECT_EQ(hands.moves(mouse, ImVec2(10, 10)), 0u) << "a pointer that is up moves no press";
  // The mouse pressed while a finger is down elsewhere, or where it is but a
  // frame later.
  const std::uint32_t c = hands.goes_down(one, ImVec2(300, 300), t0);
  EXPECT_NE(hands.goes_down(mouse, ImVec2(500, 300), t0), c);
  hands.lifts(mouse, ImVec2(500, 300));
  const std::uint32_t d = hands.goes_down(two, ImVec2(700, 300), t0);
  EXPECT_NE(hands.goes_down(mouse, ImVec2(700, 300), later), d);
  // A finger that lands again without its lift: a new press, the old one up.
  const std::uint32_t e = hands.goes_down(one, ImVec2(320, 300), later);
  EXPECT_NE(e, c);
  EXPECT_FALSE(hands.find(c)->down);
  EXPECT_EQ(hands.latest().at.x, 320);
}

// The toolkit takes a burst of presses over frames: the kit follows the
// press the toolkit is in, one click at a time; between two presses it
// stands at the next one, and once the toolkit has taken all at the last.
TEST(HandRecord, TheToolkitsPressFollowsItsOwnClicks) {
  Presses hands;
  const PointerKey mouse;
  const std::uint32_t a = hands.goes_down(mouse, ImVec2(10, 10), t0);
  hands.handed(a);
  hands.toolkit_frame(true, true, true);
  hand_take(hands.toolkit(), HandOwner::Button, kA);
  hands.lifts(mouse, ImVec2(10, 10));
  // The lift and the next press in one frame, ahead of the toolkit, which
  // takes the lift first.
  const std::uint32_t b = hands.goes_down(mouse, ImVec2(400, 10), t0 + std::chrono::seconds(1));
  hands.handed(b);
  hands.toolkit_frame(false, true, false);
  EXPECT_EQ(hands.toolkit().owner, HandOwner::Button) << "the toolkit is still at the lift";
  EXPECT_TRUE(is_tap(hands.toolkit(), TapAsk{kA, true, true, false}));
  hands.toolkit_frame(false, false, false);
  EXPECT_EQ(hands.toolkit().at.x, 400) << "between the two, at the next";
  hands.toolkit_frame(true, true, false);
  EXPECT_EQ(hands.toolkit().at.x, 400) << "its click is the next press";
  EXPECT_EQ(hands.toolkit().owner, HandOwner::None);
  // Presses the toolkit never saw as clicks: once all is taken it is in the
  // last one.
  const std::uint32_t c = hands.goes_down(PointerKey::finger(4), ImVec2(50, 50), t0 + std::chrono::seconds(2));
  hands.lifts(mouse, ImVec2(400, 10));
  const std::uint32_t d = hands.goes_down(mouse, ImVec2(600, 10), t0 + std::chrono::seconds(2));
  hands.handed(d);
  hands.toolkit_frame(false, true, true);
  EXPECT_EQ(hands.toolkit().at.x, 600);
  EXPECT_NE(c, d);
}

}  // namespace
}  // namespace vtl
