// The binds page and the bind editor drawn headless: capture through the
// input channel and the window hook, the page's requests, the default set,
// saving and deleting (also with a failing save), the headers typed key by
// key, the pickers' requests, and a frame of every editor state.
#define IMGUI_DEFINE_MATH_OPERATORS
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <regex>
#include <set>

#include "app/input/hook.hpp"
#include "binds/bind_capture.hpp"
#include "binds/binds_page.hpp"
#include "binds/editor_model.hpp"
#include "control/control.hpp"
#include "input/touch_sources.hpp"
#include "pages/page_body.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/draw_readback.hpp"
#include "support/draw_text_probe.hpp"
#include "support/fake_daemon.hpp"
#include "support/ha_entity_sample.hpp"
#include "support/imgui_headless.hpp"
#include "support/job_wait.hpp"
#include "support/temp_env.hpp"
#include "screen/screen.hpp"
#include "theme/palette.hpp"
#include "theme/style.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;

// regex_match has to cover the whole string, so an id passes only as exactly sixteen lowercase hex
// digits. The hand-written ids of these tests, such as "a" or "x1", fail it, which is how an id
// made by the app is told from a seeded one.
bool is_bind_id(const std::string& id) { return std::regex_match(id, std::regex("[0-9a-f]{16}")); }

// The label is "L4" whatever code is given, and the action is an enabled Mute. Row texts such as
// "Button: L4" therefore come from here and say nothing about the code.
Bind button_bind(std::string id, std::string name, std::string code) {
  return Bind{std::move(id), std::move(name), Trigger::Button{"steam deck", std::move(code), "L4"}, Action::Mute{},
              true};
}

// Owns a headless ImGui, an app on the binds page and the sending end of its input channel. Events
// wait in the channel until a tick takes them, drawing reads the app, and time comes from the
// fixture's clock, so a test decides the order of input, time and frames itself. Members die in
// reverse order: the sender first, then the app, then ImGui.
struct BindsFixture {
  explicit BindsFixture(DeckConfig config = AppFixture::with_host()) : f(std::move(config)) {
    apply_theme(ui.context(), true);
    // Tests find controls and texts by their English wording, so the language is fixed before the
    // first frame. A test that wants Russian switches it afterwards.
    f.app.lang = UiLang::English;
    f.app.nav.page = Page::Binds;
    f.app.config.style.animations = false;
    auto [tx, rx] = make_channel<InputEvent>();
    input = std::move(tx);
    f.app.input_events = std::move(rx);
  }
  // Passes the fixture clock's time to the page, not the real time, so the moment a tap in the
  // page starts a capture can be compared with later clock advances.
  void body() {
    test::begin_fullscreen_window();
    draw_page_body(f.app, default_dark_palette(), f.clock.now());
    ImGui::End();
  }
  // The returned function holds a bare pointer to this fixture, so it must not be kept longer than
  // the fixture lives.
  std::function<void()> drawer() {
    return [this] { body(); };
  }
  // The frame tick (input and job results), then the page area.
  void frame(int n = 1) {
    // The tick comes before the drawing, so an event sent just before the call is applied first
    // and its effect is already in the draw data that shows() reads.
    for (int i = 0; i < n; ++i) {
      f.tick();
      ui.frame(drawer());
    }
  }
  // Searches the draw data of the last frame. After changing state directly, draw a frame first or
  // this still answers for the old state.
  bool shows(std::string_view text) { return test::find_drawn_text(ui.draw_data(), text).has_value(); }
  // Two frames are drawn first so that the rectangle belongs to the present state. Only the page
  // is drawn here, with no tick, so waiting input and job results stay waiting. A failed ASSERT
  // returns from this helper alone, and the calling test runs on.
  void tap(std::string_view label) {
    ui.frames(2, drawer());
    const auto at = control_rect(label);
    ASSERT_TRUE(at) << "not drawn: " << label;
    ui.click(at->GetCenter(), drawer(), true);
  }
  // Only queues the event; the next tick delivers it. The device name is stored as sent in a
  // captured trigger, so expected triggers after a capture say "Steam Deck Controller", not the
  // "steam deck" of the built-in ones.
  void key(std::uint16_t code, std::string label, bool pressed = true) {
    input.send(InputEvent{InputEvent::Key{std::move(label), "Steam Deck Controller", code, pressed}});
  }
  // A touchscreen gesture of the input threads: the tick holds it while the
  // window's touches may still claim it; the next tick applies it.
  void gesture(const GestureSpec& spec) {
    input.send(InputEvent{InputEvent::Gesture{spec}});
    f.tick();
    f.clock.advance(kTouchSourcesApart);
  }
  std::string toast() const { return f.app.toast ? f.app.toast->text : ""; }
  // Dereferences the optional unchecked, so an editor must be open. Tests where it may have closed
  // look at bind_editor itself first.
  const BindEditor& editor() const { return *f.app.binds.bind_editor; }

  test::ImGuiHeadless ui{test::ImGuiHeadless::ThemedFonts{}, ImVec2(1280, 1400)};
  AppFixture f;
  Sender<InputEvent> input;
};

GestureSpec swipe(GestureDir dir, std::uint8_t fingers = 2) {
  GestureSpec s;
  s.kind = GestureKind::Swipe;
  s.fingers = fingers;
  s.dir = dir;
  return s;
}

// ---- capture ------------------------------------------------------------------

TEST(BindCapture, NewBindTakesAButtonAfterItsFirstThirdOfASecond) {
  BindsFixture b;
  b.tap("+ new bind");
  ASSERT_TRUE(b.f.app.binds.bind_editor);
  EXPECT_TRUE(b.f.app.binds.capture_mode);
  EXPECT_FALSE(b.f.app.binds.last_gesture_capture);
  const Trigger waiting = b.editor().trigger;

  // 200 ms is inside the 0.3 s guard, so the press is dropped. The release is sent as well,
  // because a button still held would not count as a new press when 305 is pressed again below.
  b.f.clock.advance(200ms);
  b.key(305, "B");
  b.key(305, "B", false);
  b.frame();
  EXPECT_TRUE(b.f.app.binds.capture_mode) << "a press in the first 0.3 s is ignored";
  EXPECT_EQ(b.editor().trigger, waiting);

  // The capture is now 200 + 300 = 500 ms old, past the guard, so it is the touch code and not the
  // timing that gets this press ignored.
  b.f.clock.advance(300ms);
  b.key(330, "touch");
  b.frame();
  EXPECT_TRUE(b.f.app.binds.capture_mode) << "touch codes are ignored";

  b.key(305, "B");
  b.frame();
  EXPECT_FALSE(b.f.app.binds.capture_mode);
  // The capture stores the code as text, and the form's code field must follow it. The name was
  // still blank, so it takes the button's label.
  EXPECT_EQ(b.editor().trigger, Trigger(Trigger::Button{"Steam Deck Controller", "305", "B"}));
  EXPECT_EQ(b.editor().button_code_text, "305");
  EXPECT_EQ(b.editor().name, "B");
  EXPECT_EQ(b.toast(), "button captured: B (305)");
  EXPECT_TRUE(b.shows("B · 305")) << "the form shows the captured button";
}

TEST(BindCapture, TypedNameStaysAndNoEditorStillEndsTheCapture) {
  BindsFixture b;
  b.f.app.binds.bind_editor = new_bind_editor();
  b.f.app.binds.bind_editor->name = "mine";
  start_bind_capture(b.f.app, b.f.clock.now());
  // One second is well past the 0.3 s guard, so the first press counts.
  b.f.clock.advance(1s);
  b.key(704, "L4");
  b.frame();
  EXPECT_EQ(b.editor().name, "mine");
  b.key(704, "L4", false);  // a press still held never reaches a capture

  b.f.app.binds.bind_editor.reset();
  start_bind_capture(b.f.app, b.f.clock.now());
  b.f.clock.advance(1s);
  b.key(704, "L4");
  b.f.tick();
  EXPECT_FALSE(b.f.app.binds.capture_mode);
  EXPECT_EQ(b.toast(), "button captured: L4 (704)") << "only the first capture spoke";
}

TEST(BindCapture, GestureThenTheGuardThenANewCapture) {
  BindsFixture b;
  b.f.app.binds.bind_editor = new_bind_editor();
  start_bind_capture(b.f.app, b.f.clock.now());
  // The helper's own tick only holds the gesture and then moves the clock on. The tick inside
  // frame() is the one that applies it to the capture.
  b.gesture(swipe(GestureDir::Up));
  b.frame();
  EXPECT_FALSE(b.f.app.binds.capture_mode);
  EXPECT_EQ(b.editor().trigger, Trigger(Trigger::Gesture{swipe(GestureDir::Up)}));
  EXPECT_EQ(b.editor().name, "2 fingers: swipe up");
  EXPECT_EQ(b.toast(), "gesture captured: 2 fingers: swipe up");

  // 0.5 s later a gesture is dropped whole: no global swipe either.
  b.f.app.config.global_gestures = true;
  b.f.app.nav.page = Page::Home;
  b.f.clock.advance(500ms);
  // Capture mode is already off here, so only the guard after a gesture capture can answer. True
  // means the gesture is used up and must go no further. At 500 ms it still holds; another 500 ms
  // makes 1.0 s, past the 0.9 s limit, and the gesture is let through.
  EXPECT_TRUE(capture_gesture(b.f.app, swipe(GestureDir::Left, 3), b.f.clock.now()));
  b.f.clock.advance(500ms);
  EXPECT_FALSE(capture_gesture(b.f.app, swipe(GestureDir::Left, 3), b.f.clock.now()))
      << "after 0.9 s the gesture goes on to the binds";

  // A new capture right after a gesture capture takes its first gesture.
  b.f.app.binds.last_gesture_capture = b.f.clock.now();
  start_bind_capture(b.f.app, b.f.clock.now());
  b.gesture(swipe(GestureDir::Down, 4));
  b.f.tick();
  EXPECT_EQ(b.editor().trigger, Trigger(Trigger::Gesture{swipe(GestureDir::Down, 4)}));
  EXPECT_EQ(b.editor().name, "2 fingers: swipe up") << "the name was no longer blank";
}

TEST(BindCapture, AOneFingerSwipeOnTheWindowIsCaptured) {
  BindsFixture b;
  b.f.app.binds.bind_editor = new_bind_editor();
  start_bind_capture(b.f.app, b.f.clock.now());
  // Feeds one raw window event per ImGui frame through the window hook, bypassing the input
  // channel, then lets 50 ms pass so that press and release carry different times.
  auto run = [&](RawEvent e) {
    RawInput raw;
    raw.screen_rect = ScreenRect{{0, 0}, {1280, 800}};
    raw.events.push_back(std::move(e));
    b.ui.frame([&] { preprocess_raw_input(b.f.app, raw, b.f.clock.now()); });
    b.f.clock.advance(50ms);
  };
  // From (900, 400) to (300, 420) the pointer moves 600 px to the left and only 20 px down, so the
  // horizontal part decides and the result is a left swipe. The primary button stands for a single
  // finger.
  run(RawEvent::button_event({900, 400}, MouseButton::Primary, true));
  run(RawEvent::button_event({300, 420}, MouseButton::Primary, false));
  EXPECT_FALSE(b.f.app.binds.capture_mode);
  GestureSpec left = swipe(GestureDir::Left, 1);
  EXPECT_EQ(b.editor().trigger, Trigger(Trigger::Gesture{left}));
  EXPECT_EQ(b.toast(), "gesture captured: 1 finger: swipe left");
}

TEST(BindCapture, TimeOutThenBackCancelsThenCloses) {
  BindsFixture b;
  b.tap("+ new bind");
  // The limit is exclusive: at exactly 12 s the capture still listens, and one more millisecond
  // ends it. Timing out ends only the capture and leaves the editor open.
  b.f.clock.advance(12s);
  b.frame();
  EXPECT_TRUE(b.f.app.binds.capture_mode) << "12 s exactly still listens";
  b.f.clock.advance(1ms);
  b.frame();
  EXPECT_FALSE(b.f.app.binds.capture_mode);
  EXPECT_EQ(b.toast(), "capture cancelled: nothing recognised");
  EXPECT_TRUE(b.f.app.binds.bind_editor) << "the editor stays open";

  start_bind_capture(b.f.app, b.f.clock.now());
  // Back undoes one layer at a time. The first call ends the capture and clears its start time,
  // the second closes the editor.
  handle_back(b.f.app, b.f.clock.now());
  EXPECT_FALSE(b.f.app.binds.capture_mode);
  EXPECT_FALSE(b.f.app.binds.capture_started_at);
  EXPECT_TRUE(b.f.app.binds.bind_editor);
  handle_back(b.f.app, b.f.clock.now());
  EXPECT_FALSE(b.f.app.binds.bind_editor);
}

TEST(BindCapture, EditorCaptureRowStartsAndCancels) {
  BindsFixture b;
  b.f.app.binds.bind_editor = new_bind_editor();
  b.tap("capture from deck");
  EXPECT_TRUE(b.f.app.binds.capture_mode);
  EXPECT_EQ(b.toast(), "press any button on the deck or make a gesture");
  const Instant started = *b.f.app.binds.capture_started_at;
  b.frame();
  EXPECT_TRUE(b.shows("listening to the deck… press a button or make a gesture"));
  // The clock moves on before the cancel, so a start time rewritten by the cancel would differ
  // from the saved one. Cancelling here keeps the start time, whereas going back clears it.
  b.f.clock.advance(1s);
  b.tap("capture:cancel");
  EXPECT_FALSE(b.f.app.binds.capture_mode);
  EXPECT_EQ(b.f.app.binds.capture_started_at, started) << "cancel leaves the start time";
}

// Pins the control index to the stored code and label. The codes do not rise with the index: 17 to
// 20 run L4, L5, R4, R5 and give 704, 706, 705, 707. Controls 15 and 21 share code 317 and differ
// only in their label, so the label cannot be worked out from the code.
TEST(BindCapture, ControlTable) {
  struct Case {
    std::size_t control;
    const char* code;
    const char* label;
  } cases[] = {{0, "304", "A"},      {2, "307", "X"},           {4, "544", "d-pad up"}, {14, "316", "Steam"},
               {15, "317", "L3"},    {17, "704", "L4"},         {18, "706", "L5"},      {19, "705", "R4"},
               {20, "707", "R5"},    {21, "317", "left stick"}, {24, "290", "right trackpad"},
               {25, "330", "touchscreen"}};
  for (const Case& c : cases)
    EXPECT_EQ(button_trigger_for_control(c.control), Trigger(Trigger::Button{"steam deck", c.code, c.label}))
        << c.control;
}

// ---- the page -------------------------------------------------------------------

TEST(BindsPage, EmptyStateAndRows) {
  BindsFixture b;
  b.frame(2);
  for (const char* text : {"binds", "buttons and gestures that do something. they work over any game.", "+ new bind",
                           "default set", "page swipes", "0 binds", "there are no binds yet"})
    EXPECT_TRUE(b.shows(text)) << text;

  b.f.app.config.binds = {button_bind("a", "first", "704"), Bind{"b", " ", Trigger::Combo{{"310", "311"}, "LB+RB"},
                                                                  Action::Volume{5}, false}};
  b.frame(2);
  for (const char* text : {"2 binds", "first", "Button: L4", "Mute", "Combo: LB+RB", "Volume +5%", "edit", "delete"})
    EXPECT_TRUE(b.shows(text)) << text;
  EXPECT_FALSE(b.shows("there are no binds yet"));
  // The search hides rows but must not change the total: no bind matches, yet the header still
  // counts both.
  b.f.app.binds.binds_search = "nothing like it";
  b.frame();
  EXPECT_TRUE(b.shows("2 binds")) << "the count is of all binds";
  EXPECT_FALSE(b.shows("first"));
}

// The page's and the editor's N px of space are the whole gap: the
// distances across them stay the same whatever the toolkit's item spacing.
TEST(BindsPage, GapsAreExactWhateverTheItemSpacing) {
  // Measures five distances, three on the list and two in the editor, in a fresh fixture for each
  // spacing so that no layout state carries over from one run to the next.
  auto distances = [](float spacing) {
    BindsFixture b;
    b.f.app.config.binds = {button_bind("a1", "first", "704"), button_bind("a2", "second", "705")};
    const auto draw = [&] {
      // Set inside every frame ahead of the page, so it replaces whatever spacing the theme has
      // put in the style.
      ImGui::GetStyle().ItemSpacing.y = spacing;
      b.body();
    };
    // A control that was not drawn reads as a zero rectangle. If both ends of a distance are
    // missing it comes out as 0, which the check for a positive value below rejects instead of
    // calling two empty results equal.
    const auto top = [](std::string_view label) { return control_rect(label).value_or(ImRect()).Min.y; };
    const auto text = [&](std::string_view t) { return test::find_drawn_text(b.ui.draw_data(), t).value_or(ImRect()); };
    b.ui.frames(2, draw);
    std::vector<float> d = {top("+ new bind") - text("they work over any game.").Min.y,
                            top("edit:0") - top("+ new bind"), top("edit:1") - top("edit:0")};
    b.f.app.binds.bind_editor = new_bind_editor();
    b.ui.frames(2, draw);
    d.push_back(text("trigger").Min.y - text("a button or gesture on the left").Min.y);
    d.push_back(top("save bind") - text("buttons from the deck's buttons.").Max.y);
    return d;
  };
  // A gap that let the item spacing in would be at least 6 px wider in the second run, 12 against
  // 6, and so fail the comparison.
  const std::vector<float> tight = distances(6), loose = distances(12);
  ASSERT_EQ(tight.size(), loose.size());
  for (std::size_t i = 0; i < tight.size(); ++i) {
    EXPECT_GT(tight[i], 0) << i;
    EXPECT_FLOAT_EQ(tight[i], loose[i]) << i;
  }
}

TEST(BindsPage, RequestedBindOpensOnceWithItsActionReplaced) {
  DeckConfig c = AppFixture::with_host();
  c.binds = {button_bind("x1", "lamp", "704")};
  {
    BindsFixture b(c);
    b.f.app.binds.bind_to_open = "x1";
    // Asks for the bind to open with its action swapped for a default shell command. The swap is
    // made in the editor's copy only: the stored bind keeps Mute until the user saves.
    b.f.app.binds.bind_to_open_shell = true;
    b.f.app.binds.capture_mode = true;
    b.frame();
    EXPECT_FALSE(b.f.app.binds.bind_to_open);
    ASSERT_TRUE(b.f.app.binds.bind_editor);
    EXPECT_FALSE(b.f.app.binds.capture_mode);
    EXPECT_EQ(b.editor().action, Action(Action::Shell{"notify-send vantilane hello"}));
    EXPECT_EQ(b.f.app.config.binds[0].action, Action(Action::Mute{})) << "stored until saved";
    b.frame();
    EXPECT_TRUE(b.shows("edit bind"));
  }
  {
    BindsFixture b(c);
    // The request is cleared even when no bind has that id. Otherwise it would linger and open the
    // editor by surprise once a bind with that id appeared, which the push_back below tries.
    b.f.app.binds.bind_to_open = "nope";
    b.frame();
    EXPECT_FALSE(b.f.app.binds.bind_to_open);
    EXPECT_FALSE(b.f.app.binds.bind_editor);
    b.f.app.config.binds.push_back(button_bind("nope", "later", "1"));
    b.frame();
    EXPECT_FALSE(b.f.app.binds.bind_editor) << "a later visit does nothing";
  }
}

TEST(BindsPage, DeleteWhileFilteredRemovesTheTappedBind) {
  DeckConfig c = AppFixture::with_host();
  c.binds = {button_bind("a", "alpha", "1"), button_bind("b", "beta", "2"), button_bind("c", "gamma", "3")};
  BindsFixture b(c);
  b.f.app.binds.binds_search = "gam";
  // The number in the label is the bind's place in the full list, not among the rows shown. The
  // search leaves "gamma" as the single row, yet it is still 2; counting shown rows would give 0
  // and delete "alpha".
  b.tap("delete:2");
  ASSERT_EQ(b.f.app.config.binds.size(), 2u);
  EXPECT_EQ(b.f.app.config.binds[1].name, "beta");
  EXPECT_EQ(b.toast(), "bind deleted: gamma");
  ASSERT_FALSE(b.f.saves.empty());
  EXPECT_EQ(b.f.saves.back().binds.size(), 2u);
}

TEST(BindsPage, SwitchAndStaleRequests) {
  DeckConfig c = AppFixture::with_host();
  c.binds = {button_bind("a", "alpha", "1")};
  BindsFixture b(c);
  b.tap("switch:0");
  EXPECT_FALSE(b.f.app.config.binds[0].enabled);
  const std::size_t saves = b.f.saves.size();
  // Index 5 is past the end of a list of one, as when a request outlives its row. Each of the
  // three requests must leave the list and the editor alone. Only the switch writes the config,
  // hence exactly one more save.
  BindRowRequests stale;
  stale.toggle = std::make_pair(std::size_t{5}, true);
  stale.edit = 5;
  stale.remove = 5;
  apply_bind_row_requests(b.f.app, stale, b.f.clock.now());
  EXPECT_EQ(b.f.saves.size(), saves + 1) << "a stale switch still saves";
  EXPECT_EQ(b.f.app.config.binds.size(), 1u);
  EXPECT_FALSE(b.f.app.binds.bind_editor);

  b.tap("edit:0");
  ASSERT_TRUE(b.f.app.binds.bind_editor);
  EXPECT_EQ(b.editor().bind_id, "a");
  b.f.app.binds.bind_editor.reset();
  b.tap("switch:page-swipes");
  EXPECT_EQ(b.f.saves.back().global_gestures, b.f.app.config.global_gestures);
}

TEST(BindsPage, DefaultSetTwiceAndWithAFailingSave) {
  BindsFixture b;
  b.tap("default set");
  ASSERT_EQ(b.f.app.config.binds.size(), 6u);
  EXPECT_EQ(b.toast(), "binds added: 6");
  // Putting the ids in a set shows that they differ: two equal ids would leave fewer than six
  // entries.
  std::set<std::string> ids;
  for (const Bind& x : b.f.app.config.binds) {
    EXPECT_TRUE(is_bind_id(x.id)) << x.id;
    ids.insert(x.id);
  }
  EXPECT_EQ(ids.size(), 6u);
  b.frame();
  EXPECT_TRUE(b.shows("6 binds"));
  const std::size_t saves = b.f.saves.size();
  b.tap("default set");
  EXPECT_EQ(b.toast(), "the set is already there");
  EXPECT_EQ(b.f.saves.size(), saves + 1) << "saved although nothing was added";

  // The binds stay in memory although writing them failed, and the error must be the last toast,
  // not covered by "binds added".
  BindsFixture failing;
  failing.f.save_error = "disk full";
  failing.tap("default set");
  EXPECT_EQ(failing.f.app.config.binds.size(), 6u) << "kept in memory";
  EXPECT_EQ(failing.toast(), "не удалось сохранить: disk full") << "no success is claimed";
}

// ---- the editor -------------------------------------------------------------------

TEST(BindEditorFrame, SaveAppendsReplacesAndRefusesAShortCombo) {
  DeckConfig c = AppFixture::with_host();
  c.binds = {button_bind("a", "alpha", "1"), button_bind("b", "beta", "2")};
  BindsFixture b(c);
  // A new editor starts with a three-finger swipe to the left and a blank name. Saving it as it
  // stands names the bind after its trigger and appends it under a generated id.
  b.f.app.binds.bind_editor = new_bind_editor();
  b.f.app.binds.capture_mode = true;
  b.tap("editor:save");
  EXPECT_FALSE(b.f.app.binds.bind_editor);
  EXPECT_FALSE(b.f.app.binds.capture_mode) << "saving ends the capture";
  ASSERT_EQ(b.f.app.config.binds.size(), 3u);
  const Bind& added = b.f.app.config.binds.back();
  EXPECT_TRUE(is_bind_id(added.id)) << added.id;
  EXPECT_EQ(added.name, "3 fingers: swipe left");
  EXPECT_EQ(b.toast(), "bind saved");
  EXPECT_EQ(b.f.saves.back().binds.size(), 3u);

  // An editor opened from a stored bind carries that bind's id, so saving replaces it in place:
  // the name changes and the count stays at 3.
  open_bind_editor(b.f.app, b.f.app.config.binds[0]);
  b.f.app.binds.bind_editor->name = "renamed";
  b.tap("save bind");
  EXPECT_EQ(b.f.app.config.binds[0].name, "renamed");
  EXPECT_EQ(b.f.app.config.binds.size(), 3u);

  open_bind_editor(b.f.app, b.f.app.config.binds[1]);
  choose_trigger_kind(*b.f.app.binds.bind_editor, TriggerKindChoice::Combo);
  // A single code is one too few for a combo, so the save is refused. The typed text and the
  // stored bind stay as they were, but the capture ends here just as it does after a successful
  // save.
  b.f.app.binds.bind_editor->codes_text = "46";
  b.f.app.binds.capture_mode = true;
  b.tap("editor:save");
  ASSERT_TRUE(b.f.app.binds.bind_editor) << "the editor stays with its texts";
  EXPECT_EQ(b.editor().codes_text, "46");
  EXPECT_FALSE(b.f.app.binds.capture_mode);
  EXPECT_EQ(b.toast(), "a combo needs at least two buttons");
  EXPECT_EQ(b.f.app.config.binds[1].name, "beta");

  b.tap("delete bind");
  EXPECT_FALSE(b.f.app.binds.bind_editor);
  EXPECT_EQ(b.f.app.config.binds.size(), 2u);
  EXPECT_EQ(b.toast(), "bind deleted");

  b.f.app.binds.bind_editor = new_bind_editor();
  b.frame(2);
  EXPECT_FALSE(control_rect("delete bind")) << "a new bind offers no delete";
  b.tap("editor:cancel");
  EXPECT_FALSE(b.f.app.binds.bind_editor);
  EXPECT_EQ(b.f.app.config.binds.size(), 2u);
}

TEST(BindEditorFrame, AFailedSaveKeepsItsErrorAndTheChange) {
  // Goes through three ways of changing the list: saving the editor, deleting from the editor and
  // deleting from a row. In each the change stays in memory and the error is the toast that
  // remains.
  BindsFixture b;
  b.f.save_error = "read-only";
  b.f.app.binds.bind_editor = new_bind_editor();
  b.tap("save bind");
  EXPECT_EQ(b.f.app.config.binds.size(), 1u);
  EXPECT_EQ(b.toast(), "не удалось сохранить: read-only");
  open_bind_editor(b.f.app, b.f.app.config.binds[0]);
  b.tap("delete bind");
  EXPECT_TRUE(b.f.app.config.binds.empty());
  EXPECT_EQ(b.toast(), "не удалось сохранить: read-only");
  b.f.app.config.binds = {button_bind("a", "alpha", "1")};
  b.tap("delete:0");
  EXPECT_EQ(b.toast(), "не удалось сохранить: read-only");
}

TEST(BindEditorFrame, EditorStaysOpenOnAnotherPage) {
  BindsFixture b;
  b.tap("+ new bind");
  // An open editor is drawn in place of whichever page is chosen, so changing the page must not
  // close it or lose what was entered.
  b.f.app.nav.page = Page::Gamepad;
  b.frame(2);
  EXPECT_TRUE(b.shows("new bind"));
  EXPECT_TRUE(b.shows("a button or gesture on the left, an action on the right"));
}

// A zone cell acts on its tap: nothing while the finger is down on it, the
// cell at the lift, and nothing for a drag that began on one cell and
// lifted on another.
TEST(BindEditorFrame, AZoneCellActsOnItsTapOnly) {
  BindsFixture b;
  GestureSpec tap;
  tap.kind = GestureKind::Tap;
  tap.pad = PadSide::Left;
  BindEditor e = new_bind_editor();
  e.trigger = Trigger::Gesture{tap};
  b.f.app.binds.bind_editor = e;
  b.frame(3);
  // Looks the trigger up again on each call, since a tap may have replaced it. It needs a gesture
  // trigger; with another kind get_if gives null.
  const auto zone = [&] { return b.editor().trigger.get_if<Trigger::Gesture>()->spec.zone; };
  const ImVec2 c23 = control_rect("cell:2,3")->GetCenter(), c60 = control_rect("cell:6,0")->GetCenter();
  // The pointer is moved and a frame drawn before the button goes down, because ImGui works out
  // what is hovered from frame to frame.
  b.ui.mouse_move(c23, true);
  b.frame();
  b.ui.mouse_button(0, true, true);
  b.frame(2);
  EXPECT_FALSE(zone()) << "the press alone picks nothing";
  b.ui.mouse_button(0, false, true);
  b.frame(2);
  EXPECT_EQ(zone(), (PadZone{2, 3, 1}));

  b.ui.mouse_move(c60, true);
  b.frame();
  b.ui.mouse_button(0, true, true);
  b.frame();
  b.ui.mouse_move(c23, true);
  b.frame();
  b.ui.mouse_button(0, false, true);
  b.frame(2);
  EXPECT_EQ(zone(), (PadZone{2, 3, 1})) << "a drag from one cell to another picks neither";
}

TEST(BindEditorFrame, GestureFormTaps) {
  BindsFixture b;
  GestureSpec tap;
  tap.pad = PadSide::Left;
  // A last value of 4 marks the older zones that cover a whole quarter, while a tapped cell is
  // stored with 1. The hint about an older quarter must show for the former and go once a cell is
  // picked.
  tap.zone = PadZone{0, 0, 4};
  BindEditor e = new_bind_editor();
  e.trigger = Trigger::Gesture{tap};
  b.f.app.binds.bind_editor = e;
  b.frame(2);
  EXPECT_TRUE(b.shows("an older quarter: it covers the whole quarter"));
  EXPECT_TRUE(b.shows("top left"));
  b.tap("cell:2,3");
  // This reference points into the open editor's trigger. The checks after later taps fetch the
  // spec anew, since a tap may put another trigger there.
  const GestureSpec& spec = b.editor().trigger.get_if<Trigger::Gesture>()->spec;
  EXPECT_EQ(spec.zone, (PadZone{2, 3, 1}));
  b.frame();
  EXPECT_FALSE(b.shows("an older quarter: it covers the whole quarter"));
  b.tap("surface:screen");
  EXPECT_FALSE(b.editor().trigger.get_if<Trigger::Gesture>()->spec.zone) << "the screen drops the zone at once";
  b.tap("fingers:3");
  EXPECT_EQ(b.editor().trigger.get_if<Trigger::Gesture>()->spec.fingers, 3);
  // Changing the kind discards the gesture and starts from the default button, L4 with code 704.
  b.tap("kind:button");
  EXPECT_EQ(b.editor().trigger, Trigger(Trigger::Button{"steam deck", "704", "L4"}));
}

TEST(BindEditorFrame, HeadersTypedKeyByKey) {
  BindsFixture b;
  BindEditor e = new_bind_editor();
  e.action = default_action_for_choice(15);
  b.f.app.binds.bind_editor = e;
  b.frame();
  auto draw_focused = [&] {
    test::begin_fullscreen_window();
    // GetID hashes the name with the current window's id, so this has to run inside the same
    // fullscreen window the page draws into. The activation is only a request, which takes effect
    // in the following frame.
    ImGui::ActivateItemByID(ImGui::GetID("##http-headers"));
    ImGui::End();
  };
  b.ui.frame([&] {
    draw_focused();
    b.body();
  });
  b.ui.frame(b.drawer());  // the field takes the focus
  // One character per frame, as a person types, so the half-finished texts "X-" and "X-Key: " are
  // each drawn in between. The typed text has to be kept apart from the parsed headers: rebuilding
  // the field from the map would lose the colon or the trailing space before the value arrives.
  for (const char* ch : {"X", "-", "K", "e", "y", ":", " ", "4", "2"}) {
    b.ui.text(ch);
    b.ui.frame(b.drawer());
  }
  EXPECT_EQ(b.editor().headers_text, "X-Key: 42");
  const auto* http = b.editor().action.get_if<Action::Http>();
  ASSERT_TRUE(http);
  EXPECT_EQ(http->headers, (std::map<std::string, std::string>{{"X-Key", "42"}}));
}

// Opens the box noted under `box` and taps the row showing `row`.
void pick(BindsFixture& b, std::string_view box, std::string_view row) {
  b.tap(box);
  b.ui.frames(2, b.drawer());
  const auto at = test::drawn_text_centre(b.ui.draw_data(), row);
  ASSERT_TRUE(at) << "no row " << row;
  b.ui.click(*at, b.drawer(), true);
  b.ui.frame(b.drawer());
}

TEST(BindEditorFrame, BoxesStoreNamesNotTitles) {
  BindsFixture b;
  b.f.app.lang = UiLang::Russian;
  b.f.app.config.hosts.push_back(test::test_host("pc2", "laptop"));
  BindEditor e = new_bind_editor();
  e.action = Action::Page{"ctl"};
  b.f.app.binds.bind_editor = e;
  b.frame(2);
  EXPECT_TRUE(b.shows("ctl")) << "an alias shows as stored";
  pick(b, "box:page", "компьютеры");
  EXPECT_EQ(b.editor().action, Action(Action::Page{"computers"}));

  // An empty host and no host both mean the active computer. Choosing that row in the box stores
  // no host at all, not an empty string.
  b.f.app.binds.bind_editor->action = Action::Remote{std::string(), "lock"};
  b.frame();
  EXPECT_TRUE(b.shows("активный")) << "an empty host is the active computer";
  pick(b, "##remote-computer", "laptop");
  EXPECT_EQ(b.editor().action.get_if<Action::Remote>()->host, "laptop");
  pick(b, "##remote-computer", "активный");
  EXPECT_EQ(b.editor().action.get_if<Action::Remote>()->host, std::nullopt);

  b.f.app.lang = UiLang::English;
  pick(b, "box:action", "covers, one button");
  EXPECT_EQ(b.editor().action, default_action_for_choice(13)) << "the whole action replaced";
  // This action starts with the service "toggle". Choosing another domain has to bring a service
  // along with it, so "scene" ends up with "turn_on".
  b.f.app.binds.bind_editor->action = default_action_for_choice(12);
  b.frame();
  pick(b, "box:ha-domain", "scene");
  const auto* ha = b.editor().action.get_if<Action::Ha>();
  EXPECT_EQ(ha->domain, "scene");
  EXPECT_EQ(ha->service, "turn_on");
}

TEST(BindEditorFrame, PickerBoxesRowsAndHeaderAtTheirTextSizes) {
  BindsFixture b;
  // A text that was not drawn gives 0, so the size check fails on it rather than reading an empty
  // optional.
  const auto px = [&](std::string_view text) {
    return test::drawn_text_px(b.ui.draw_data(), text).value_or(0.0f);
  };
  BindEditor e = new_bind_editor();
  e.action = default_action_for_choice(15);
  b.f.app.binds.bind_editor = e;
  b.frame(2);
  EXPECT_NEAR(px("GET"), 12.5f, 0.05f) << "the method box";

  b.f.app.ha.loaded = true;
  b.f.app.ha.entities = {test::ha_entity("light.kitchen", "on")};
  b.f.app.binds.bind_editor->action = default_action_for_choice(12);
  b.frame(2);
  EXPECT_NEAR(px("toggle"), 12.5f, 0.05f) << "the service box";
  EXPECT_NEAR(px("light.kitchen"), 12.5f, 0.05f) << "an entity row";
  EXPECT_NEAR(px("type by hand"), 12.0f, 0.05f);
  b.tap("box:ha-domain");
  b.ui.frames(2, b.drawer());
  EXPECT_NEAR(px("scene"), 12.5f, 0.05f) << "a row of the domain list";
  EXPECT_NEAR(px("enabled"), 13.0f, 0.05f) << "the editor's own labels keep their sizes";
}

TEST(BindEditorFrame, EveryTriggerKindAndActionChoiceDraws) {
  BindsFixture b;
  b.f.app.config.hosts.push_back(test::test_host("pc2", "laptop"));
  b.f.app.ha.loaded = true;
  b.f.app.ha.entities = {test::ha_entity("light.kitchen", "on"), test::ha_entity("cover.blinds", "open")};
  // Hosts, entities and apps are seeded so that the pickers have rows to draw, with one graphical
  // and one terminal app.
  b.f.app.apps.apps = {AppEntry{"firefox", "Firefox", "", AppKind::Gui, "", false},
                       AppEntry{"htop", "htop", "", AppKind::Terminal, "", false}};
  GestureSpec pad_tap;
  pad_tap.pad = PadSide::Right;
  pad_tap.zone = PadZone{4, 4, 1};
  const std::vector<Trigger> triggers = {Trigger::Button{"steam deck", "704", "L4"}, Trigger::Gesture{pad_tap},
                                         Trigger::Gesture{swipe(GestureDir::Right)}, Trigger::Combo{{"1", "2"}, "x"}};
  // Each of the four triggers is drawn with every action choice, both idle and capturing. Drawing
  // alone must neither close the editor nor turn the action into another choice.
  for (const Trigger& t : triggers)
    for (int choice = 0; choice < kActionChoices; ++choice)
      for (bool capturing : {false, true}) {
        BindEditor e = new_bind_editor();
        load_trigger_into_editor(e, t);
        e.action = default_action_for_choice(choice);
        // Odd choices carry a bind id and draw as an existing bind, even ones have none and draw
        // as a new bind, so both forms are covered without another loop.
        e.bind_id = choice % 2 ? std::optional<std::string>("id") : std::nullopt;
        b.f.app.binds.bind_editor = e;
        b.f.app.binds.capture_mode = capturing;
        b.frame();
        ASSERT_TRUE(b.f.app.binds.bind_editor) << choice;
        EXPECT_EQ(action_choice_of(b.editor().action), choice);
        EXPECT_TRUE(b.shows(action_choice_label(choice, UiLang::English))) << choice;
      }
}

TEST(BindEditorFrame, AppPickerAsksOnceAndShowsIcons) {
  test::FakeDaemon daemon;
  DeckConfig c = AppFixture::with_host();
  c.hosts[0].url = daemon.base();
  BindsFixture b(c);
  // Real threads replace the fixture's recorded jobs, so the requests go over HTTP to the fake
  // daemon and their results come back through the app's job channel.
  b.f.app.jobs = make_thread_jobs(b.f.app.job_tx);
  // A status received just now makes the computer count as online. Without one the picker says it
  // is offline and asks for nothing, as the next test shows.
  b.f.app.link.computer_status = DaemonStatus{};
  b.f.app.link.status_received_at = b.f.clock.now();
  BindEditor e = new_bind_editor();
  e.action = default_action_for_choice(2);
  b.f.app.binds.bind_editor = e;
  // Draws without a tick, so a result that is already back stays in the channel for
  // apply_next_job_result(). The second draw happens while the request is in flight and must not
  // send another.
  b.ui.frame(b.drawer());
  EXPECT_TRUE(b.f.app.apps.in_flight);
  b.ui.frame(b.drawer());
  test::apply_next_job_result(b.f);
  ASSERT_FALSE(b.f.app.apps.apps.empty());
  EXPECT_EQ(daemon.requests().size(), 1u) << "one list request";
  b.ui.frame(b.drawer());  // asks for the icons
  test::apply_next_job_result(b.f);
  b.ui.frame(b.drawer());
  EXPECT_FALSE(b.f.app.apps.icon_textures.empty());
  EXPECT_FALSE(b.f.uploads.empty());
  EXPECT_LE(b.f.uploads.front().width, 128u);
  EXPECT_TRUE(b.shows(std::to_string(b.f.app.apps.apps.size()) + " on the computer"));

  const std::string id = b.f.app.apps.apps.front().id;
  b.tap("app:" + id);
  EXPECT_EQ(b.editor().action.get_if<Action::Launch>()->target, id);
}

TEST(BindEditorFrame, AppPickerWithoutAComputer) {
  BindsFixture b{DeckConfig{}};
  // Called directly, the refresh reports that no computer is chosen and starts no job. The picker
  // drawn below does not ask either, so the count of list jobs stays at 0.
  refresh_app_list(b.f.app, b.f.clock.now());
  EXPECT_FALSE(b.f.app.apps.in_flight);
  EXPECT_EQ(b.f.app.apps.error, "choose a computer first");
  BindEditor e = new_bind_editor();
  e.action = default_action_for_choice(2);
  b.f.app.binds.bind_editor = e;
  b.frame(2);
  EXPECT_TRUE(b.shows("the computer is offline"));
  EXPECT_EQ(b.f.jobs->count("app_list"), 0);
}

}  // namespace
}  // namespace vtl
