// Key presses and gestures from the input threads against the bind list:
// which binds run (through a recording runner), which presses navigate,
// and the records the gamepad page draws.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "binds/bind_capture.hpp"
#include "binds/bind_match.hpp"
#include "binds/labels.hpp"
#include "support/deck_app_fixture.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;

// The name doubles as id and shell command, so the commands collected in Matcher::ran say which
// binds ran. The device here is "steam deck" while press() sends "deck", and the bound rows still
// expect a run: a button bind is matched by its code, not by its device.
Bind button(std::string name, std::string code, bool enabled = true) {
  return Bind{name, name, Trigger::Button{"steam deck", std::move(code), ""}, Action::Shell{name}, enabled};
}
Bind combo(std::string name, std::vector<std::string> codes) {
  return Bind{name, name, Trigger::Combo{std::move(codes), ""}, Action::Shell{name}, true};
}
// Always a one-finger tap on the right pad. Only "tl" and "c0r0s2" add a zone, the top-left
// quarter and the 2x2 block at the corner; any other text, the empty one included, gives a tap
// without a zone.
Bind gesture(std::string name, std::string_view id_spec, bool enabled = true) {
  // "tap@right:tl"-like specs are built from the record, not parsed.
  GestureSpec s{GestureKind::Tap, 1, std::nullopt, PadSide::Right, std::nullopt};
  if (id_spec == "tl") s.zone = PadZone{0, 0, 4};
  if (id_spec == "c0r0s2") s.zone = PadZone{0, 0, 2};
  return Bind{name, name, Trigger::Gesture{s}, Action::Shell{name}, enabled};
}

GestureSpec right_tap(std::optional<PadZone> zone) {
  return GestureSpec{GestureKind::Tap, 1, std::nullopt, PadSide::Right, zone};
}
GestureSpec screen_swipe(std::uint8_t fingers, GestureDir dir) {
  return GestureSpec{GestureKind::Swipe, fingers, dir, std::nullopt, std::nullopt};
}

// One scripted moment: a key event, a recognised gesture, or a pause. Steps run strictly in list
// order, so a pause delays the ones after it.
struct Step {
  std::variant<InputEvent::Key, GestureSpec, std::chrono::milliseconds> what;
};
Step press(std::uint16_t code) { return {InputEvent::Key{"key", "deck", code, true}}; }
Step release(std::uint16_t code) { return {InputEvent::Key{"key", "deck", code, false}}; }
Step touch(GestureSpec g) { return {g}; }
Step wait(std::chrono::milliseconds d) { return {d}; }

// The runner captures this, so a Matcher has to stay where it was built. It also reads the Shell
// command without a check, which means each bind that can run in these tests must carry a Shell
// action.
struct Matcher : test::AppFixture {
  std::vector<std::string> ran;
  Matcher() {
    app.services.run_action = [this](DeckApp&, const Action& a, Instant) {
      ran.push_back(a.get_if<Action::Shell>()->command);
    };
    app.config.global_gestures = true;
  }
  // A step holds exactly one alternative, so one of the three branches acts on it. Pauses only
  // move the fixture's clock; no real time passes, and the time windows can be tested to the
  // millisecond.
  void run(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      if (auto* k = std::get_if<InputEvent::Key>(&s.what)) handle_input_event(app, InputEvent{*k}, clock.now());
      if (auto* g = std::get_if<GestureSpec>(&s.what))
        handle_input_event(app, InputEvent{InputEvent::Gesture{*g}}, clock.now());
      if (auto* d = std::get_if<std::chrono::milliseconds>(&s.what)) clock.advance(*d);
    }
  }
};

TEST(BindMatching, PressesAndGestures) {
  struct Case {
    const char* what;
    std::vector<Bind> binds;
    std::function<void(DeckApp&)> setup;
    std::vector<Step> steps;
    std::vector<std::string> ran;
    // Compared with the whole navigation queue, in press order. A press claimed by an enabled bind
    // is missing here even if nothing ran: the one-entry combo {"310"} neither runs nor lets 310
    // navigate, while the disabled bind on 304 does let it through.
    std::vector<std::uint16_t> navigated;
  };
  const auto live = [](DeckApp& a) { a.link.pad_live = true; };
  // The '+310' rows show that combo entries are read in two ways. The key just pressed is compared
  // as text, the other keys as numbers that must be held. With 311 down and 310 pressed last,
  // "310" differs from "+310", so nothing runs and 310 navigates. With 310 held first, 311 matches
  // as text, "+310" parses to the held 310, and "plus" runs.
  const Case cases[] = {
      {"A bound", {button("a", "304")}, {}, {press(304)}, {"a"}, {}},
      {"A bound but disabled", {button("a", "304", false)}, {}, {press(304)}, {}, {304}},
      {"live pad", {button("a", "304")}, live, {press(304), release(304), press(305)}, {}, {}},
      {"auto-repeat", {button("a", "304")}, {}, {press(304), press(304), press(304)}, {"a"}, {}},
      {"press, release, press", {button("a", "304")}, {}, {press(304), release(304), press(304)}, {"a", "a"}, {}},
      {"LB+RB, RB last", {combo("lr", {"310", "311"}), button("rb", "311")}, {}, {press(310), press(311)},
       {"lr", "rb"}, {}},
      {"LB+RB, LB last", {combo("lr", {"310", "311"}), button("rb", "311")}, {}, {press(311), press(310)},
       {"rb", "lr"}, {}},
      {"LB alone, RB alone", {combo("lr", {"310", "311"})}, {},
       {press(310), release(310), press(311)}, {}, {}},
      {"combo of one entry", {combo("lb", {"310"})}, {}, {press(310)}, {}, {}},
      {"'+310' with LB last", {combo("plus", {"+310", "311"})}, {}, {press(311), press(310)}, {}, {310}},
      {"'+310' with RB last", {combo("plus", {"+310", "311"})}, {}, {press(310), press(311)}, {"plus"}, {310}},
      {"unparsable entry", {combo("bad", {"310", "x"})}, {}, {press(310)}, {}, {}},
      {"navigation set", {}, {},
       {press(304), press(305), press(307), press(308), press(310), press(311), press(314), press(315), press(316),
        press(704)},
       {}, {304, 305, 308, 310, 311, 314, 315, 316}},
      {"same code twice", {button("one", "704"), button("two", "704")}, {}, {press(704)}, {"one", "two"}, {}},
      {"equal gesture ids", {gesture("first", ""), gesture("second", "")}, {}, {touch(right_tap(std::nullopt))},
       {"first"}, {}},
      {"cell (1,2) in the quarter", {gesture("quarter", "tl"), gesture("pad", "")}, {},
       {touch(right_tap(PadZone{1, 2, 1}))}, {"quarter"}, {}},
      {"cell (5,2) outside it", {gesture("quarter", "tl"), gesture("pad", "")}, {},
       {touch(right_tap(PadZone{5, 2, 1}))}, {"pad"}, {}},
      {"a 2-block is matched only exactly", {gesture("block", "c0r0s2")}, {},
       {touch(right_tap(PadZone{1, 1, 1})), touch(right_tap(PadZone{0, 0, 2}))}, {"block"}, {}},
      {"disabled gesture bind", {gesture("off", "", false)}, {}, {touch(right_tap(std::nullopt))}, {}, {}},
      {"gesture while live", {gesture("pad", "")}, live, {touch(right_tap(std::nullopt))}, {}, {}},
      {"pad click 150 ms after", {gesture("quarter", "tl"), button("click", "290")}, {},
       {touch(right_tap(PadZone{1, 2, 1})), wait(150ms), press(290)}, {"quarter"}, {}},
      {"pad click 250 ms after", {gesture("quarter", "tl"), button("click", "290")}, {},
       {touch(right_tap(PadZone{1, 2, 1})), wait(250ms), press(290)}, {"quarter", "click"}, {}},
      {"the other pad's click", {gesture("quarter", "tl"), button("click", "289")}, {},
       {touch(right_tap(PadZone{1, 2, 1})), wait(150ms), press(289)}, {"quarter", "click"}, {}},
      {"click after a zone-less gesture", {gesture("pad", ""), button("click", "290")}, {},
       {touch(right_tap(std::nullopt)), press(290)}, {"pad", "click"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new Matcher per row, because held codes, the navigation queue, the time of the last
    // gesture and the clock would otherwise leak into the next case.
    Matcher m;
    m.app.config.binds = c.binds;
    if (c.setup) c.setup(m.app);
    m.run(c.steps);
    EXPECT_EQ(m.ran, c.ran);
    EXPECT_EQ(m.app.hook.nav_code_queue, c.navigated);
  }
}

TEST(BindMatching, ARunningCaptureTakesThePressOrGestureInsteadOfTheBinds) {
  Matcher m;
  m.app.config.binds = {button("a", "304"), gesture("pad", "")};
  BindState& b = m.app.binds;
  // The editor has to exist before the capture starts, since the captured trigger is written into
  // it.
  const auto capture = [&] {
    b.bind_editor = BindEditor{};
    start_bind_capture(m.app, m.clock.now());
  };

  // Too early for the capture, then taken by it: neither runs the bind nor
  // navigates.
  capture();
  // 305 arrives at 0 ms, too soon to be captured, yet it is swallowed: outside a capture this
  // unbound code would navigate. 304 comes 500 ms later and is accepted.
  m.run({press(305), release(305), wait(500ms), press(304)});
  EXPECT_TRUE(m.ran.empty());
  EXPECT_TRUE(m.app.hook.nav_code_queue.empty());
  EXPECT_FALSE(b.capture_mode);
  // The trigger is built from the event itself: its device "deck", its code as text, and its name
  // "key" as the label.
  EXPECT_EQ(b.bind_editor->trigger, (Trigger{Trigger::Button{"deck", "304", "key"}}));
  EXPECT_EQ(b.last_key_press->code, 304);

  // Without a capture the same press runs its bind.
  m.run({release(304), press(304)});
  // The release comes first because 304 is still held from the captured press; a second press
  // without it would count as auto-repeat and run nothing.
  EXPECT_EQ(m.ran, std::vector<std::string>{"a"});

  capture();
  // No wait here: unlike a key, a gesture is taken right after the capture starts.
  m.run({touch(right_tap(std::nullopt))});
  EXPECT_EQ(m.ran, std::vector<std::string>{"a"});
  EXPECT_EQ(b.bind_editor->trigger, (Trigger{Trigger::Gesture{right_tap(std::nullopt)}}));
  EXPECT_EQ(b.last_gesture->first, right_tap(std::nullopt));
  // The guard after a captured gesture, then the bind.
  m.run({wait(500ms), touch(right_tap(std::nullopt))});
  // 500 ms after the captured gesture the same tap is still dropped; after the second wait, 1000
  // ms in, it runs its bind.
  EXPECT_EQ(m.ran, std::vector<std::string>{"a"});
  m.run({wait(500ms), touch(right_tap(std::nullopt))});
  EXPECT_EQ(m.ran, (std::vector<std::string>{"a", "pad"}));
}

TEST(BindMatching, TheNavigationQueueKeepsTheNewestSixteen) {
  Matcher m;
  std::vector<Step> steps;
  for (int i = 0; i < 20; ++i) {
    const std::uint16_t code = i % 2 ? 304 : 305;
    steps.push_back(press(code));
    // Each press needs its release, or the later presses of the same code would be auto-repeats
    // and never reach the queue.
    steps.push_back(release(code));
  }
  m.run(steps);
  ASSERT_EQ(m.app.hook.nav_code_queue.size(), 16u);
  // Even i sends 305 and odd i 304. Of the twenty presses the first four fall out, so the front is
  // i = 4 (305) and the back i = 19 (304).
  EXPECT_EQ(m.app.hook.nav_code_queue.front(), 305);
  EXPECT_EQ(m.app.hook.nav_code_queue.back(), 304);
}

TEST(BindMatching, UnmatchedTouchscreenSwipesTurnPages) {
  Matcher m;
  m.app.nav.page = Page::Home;
  m.run({touch(screen_swipe(3, GestureDir::Up))});
  EXPECT_EQ(m.app.nav.page, Page::Home);
  m.run({touch(screen_swipe(3, GestureDir::Down))});
  EXPECT_EQ(m.app.nav.page, Page::Notifications);

  // A bound swipe runs its bind instead.
  Matcher bound;
  bound.app.nav.page = Page::Home;
  bound.app.config.binds = {
      Bind{"s", "s", Trigger::Gesture{screen_swipe(3, GestureDir::Down)}, Action::Shell{"s"}, true}};
  bound.run({touch(screen_swipe(3, GestureDir::Down))});
  EXPECT_EQ(bound.ran, std::vector<std::string>{"s"});
  EXPECT_EQ(bound.app.nav.page, Page::Home);
}

TEST(BindMatching, RecordsForTheGamepadPage) {
  Matcher m;
  m.app.link.pad_live = true;  // recorded even when nothing else happens
  // The second 304 has no release before it, so it is a repeat; it still moves the record's time
  // forward by the second that passed, while the held set keeps a single entry.
  m.run({press(304), wait(1s), press(304), touch(right_tap(PadZone{3, 3, 1}))});
  ASSERT_TRUE(m.app.binds.last_key_press);
  EXPECT_EQ(m.app.binds.last_key_press->code, 304);
  EXPECT_EQ(m.app.binds.last_key_press->at, m.clock.now());
  ASSERT_TRUE(m.app.binds.last_gesture);
  EXPECT_EQ(m.app.binds.last_gesture->first, right_tap(PadZone{3, 3, 1}));
  EXPECT_EQ(m.app.binds.held_codes, std::set<std::uint16_t>{304});
  // Releasing 999, which was never pressed, must leave the set as it is.
  m.run({release(304), release(999)});
  EXPECT_TRUE(m.app.binds.held_codes.empty());
}

TEST(BindMatching, Queries) {
  const std::vector<Bind> binds = {button("a", "304"), button("a-off", "304", false), combo("c", {"310", "+311"}),
                                   combo("one", {"305"}), gesture("g", "")};
  // 311 counts as unused because the combo spells it "+311" and the comparison is by text. 305
  // counts as used although its one-entry combo can never run.
  const std::pair<std::uint16_t, bool> used[] = {{304, true}, {310, true}, {311, false}, {305, true}, {307, false}};
  for (const auto& [code, want] : used) EXPECT_EQ(code_used_by_bind(binds, code), want) << code;
  const auto found = find_bind_by_button_code(binds, "304");
  // Disabled binds are found too, in list order; the code is compared as text, so "0304" finds
  // nothing.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1].id, "a-off");
  EXPECT_TRUE(find_bind_by_button_code(binds, "0304").empty());
  // The order is the priority: the exact cell, then the quarter around it, then the pad without a
  // zone. Cell (5,6) lies in the quarter starting at (4,4), because each coordinate is rounded
  // down to a multiple of four.
  EXPECT_EQ(gesture_candidates(right_tap(PadZone{5, 6, 1})),
            (std::vector<std::string>{gesture_id(right_tap(PadZone{5, 6, 1})), gesture_id(right_tap(PadZone{4, 4, 4})),
                                      gesture_id(right_tap(std::nullopt))}));
  // A quarter has no larger zone above it, so one candidate fewer is left than for a cell.
  EXPECT_EQ(gesture_candidates(right_tap(PadZone{4, 0, 4})).size(), 2u);
  EXPECT_EQ(gesture_candidates(right_tap(PadZone{1, 2, 1}))[1], "1f-tap@right:tl");
}

}  // namespace
}  // namespace vtl
