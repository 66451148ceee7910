// The gamepad page drawn headless: the pad's states in both modes, taps on
// the drawing selecting each control, the selection's binds and assign
// buttons, the appearance row, knobs drawn the way the sticks are pushed and
// trackpad fingers where they touch.
#define IMGUI_DEFINE_MATH_OPERATORS
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "binds/bind_match.hpp"
#include "binds/binds_model.hpp"
#include "gamepad/deck_drawing.hpp"
#include "gamepad/gamepad_page.hpp"
#include "input/hid_report.hpp"
#include "input/pad_mapping.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/deck_controller.hpp"
#include "support/draw_text_probe.hpp"
#include "support/imgui_headless.hpp"
#include "support/draw_readback.hpp"
#include "support/page_frames.hpp"
#include "theme/widgets.hpp"
#include "theme/style.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::find_drawn_text;

// Draws the gamepad page without a window and lets a test change the app's state between frames,
// then look for texts, colours and control rectangles in what was drawn.
class GamepadPageFrames : public test::PageFrames {
 public:
  // Dark is the default because the colour searches in the knob and trackpad tests ask for the
  // dark palette's exact colours.
  explicit GamepadPageFrames(bool dark = true) : PageFrames(draw_gamepad_page, ImVec2(1280, 2000)) {
    apply_theme(ui.context(), dark);
    f.app.nav.page = Page::Gamepad;
  }
  // Works out the control positions from the rectangle the page gave the drawing, so a frame must
  // have been drawn first. The unit rectangle only lets the function return after the failed
  // check.
  DeckLayout layout() {
    const auto area = control_rect("deck drawing");
    EXPECT_TRUE(area);
    return layout_deck(area.value_or(ImRect(0, 0, 1, 1)));
  }
  // Sets the active pad and the host's saved copy alike, so that the page and the config agree.
  // Nothing is asked of a daemon.
  void give_pad() {
    f.app.gamepad.active_pad = DeckPad{"1f", "couch pad", PadKind::Xbox360, "k", 1};
    f.app.config.hosts[0].pad = f.app.gamepad.active_pad;
  }
};

TEST(GamepadPage, PadStatesInBothModes) {
  struct Case {
    const char* what;
    std::function<void(GamepadPageFrames&)> setup;
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
  };
  // An empty setup leaves the app as the fixture made it, with a computer but no pad. The hidden
  // texts matter as much as the shown ones: the kind choice, for one, has to go once a pad exists.
  const Case cases[] = {
      {"no pad", {},
       {"gamepad", "no virtual pad yet", "pick a type and create it on the computer.", "Xbox 360", "DualShock 4",
        "DualSense", "Switch 2 Pro", "create pad", "pad not created", "create and go live", "no pad",
        "no access to /dev/input", "input devices 0 · presses are only highlighted", "monitor", "appearance", "scale",
        "labels", "glow", "sticks"},
       {"delete pad", "deck input", "pad paused"}},
      {"creating", [](GamepadPageFrames& p) { p.f.app.gamepad.pad_creating = true; },
       {"no virtual pad yet", "create and go live"}, {"create pad"}},
      {"paused", [](GamepadPageFrames& p) { p.give_pad(); },
       {"couch pad", "Xbox 360 · waiting · paused", "off", "delete pad", "pad paused", "go live"},
       {"no virtual pad yet", "create pad", "DualSense"}},
      {"live",
       [](GamepadPageFrames& p) {
         p.give_pad();
         p.f.app.link.pad_live = true;
         DaemonStatus s;
         // The status lists a pad with the active pad's id and marks it connected, which turns the
         // "waiting" of the paused case into "connected".
         s.pads.push_back(PadInfo{"1f", "couch pad", PadKind::Xbox360});
         s.pads.back().connected = true;
         p.f.app.link.computer_status = s;
         p.f.app.input.feed.input_device_names = {"Steam Deck (hidraw) · /dev/hidraw2"};
         // The same code appears in both notations, 0x130 in the row and 304 in the last button
         // line. The press is stamped with the test clock, so its age reads 0.0s.
         p.f.app.binds.last_key_press = KeyPress{"A", 0x130, p.f.clock.now()};
       },
       {"Xbox 360 · connected · streaming", "stop", "live · input goes to the computer", "A · 0x130",
        "input devices 1 · sticks and buttons are live", "press a button", "deck input",
        "L: reports 0 · bit 0 · press 0 · --", "last button: A (304) · 0.0s"},
       {"pad paused", "monitor"}},
  };
  for (bool dark : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (dark ? " dark" : " light"));
      // A new page for each theme and case, so no state or selection is left from the one before.
      GamepadPageFrames page(dark);
      // Calling an empty std::function throws, and the first case has none.
      if (c.setup) c.setup(page);
      page.frames(2);
      for (const auto& t : c.shown) EXPECT_TRUE(page.shows(t)) << t;
      for (const auto& t : c.hidden) EXPECT_FALSE(page.shows(t)) << t;
    }
}

TEST(GamepadPage, TheIdleStreamWordOnTheDrawnScreenIsTheSameInEveryLanguage) {
  for (UiLang lang : {UiLang::Russian, UiLang::Ukrainian, UiLang::English}) {
    SCOPED_TRACE(static_cast<int>(lang));
    GamepadPageFrames page;
    // Set before the first frame, so no text of another language has been drawn.
    page.f.app.lang = lang;
    page.frames(2);
    EXPECT_TRUE(page.shows("monitor"));
  }
}

TEST(GamepadPage, LiveRowButtonsAndKindChoice) {
  GamepadPageFrames page;
  page.frames(2);
  page.tap("DualSense");
  EXPECT_EQ(page.f.app.gamepad.pad_kind_choice, PadKind::DualSense);
  // With no active computer the tap still reaches the creation code, which refuses with a toast.
  page.f.app.config.active_host.reset();
  page.tap("create and go live");
  EXPECT_EQ(page.f.app.toast->text, "connect a computer first");

  GamepadPageFrames live;
  live.give_pad();
  live.f.app.link.pad_live = true;
  live.frames(2);
  live.tap("stop");
  EXPECT_FALSE(live.f.app.link.pad_live);
  EXPECT_EQ(live.f.app.toast->text, "gamepad off");
  // The button's caption follows the live flag, so this tap finds it only because the page was
  // redrawn after "stop".
  live.tap("go live");
  EXPECT_TRUE(live.f.app.link.pad_live);
}

TEST(GamepadPage, TappingTheDrawingSelectsEachControl) {
  GamepadPageFrames page;
  page.frames(2);
  const DeckLayout l = page.layout();
  // The loop index is the control's number, used alike for its rectangle, its label and the
  // selection it should produce.
  for (std::uint8_t c = 0; c < kDeckControls; ++c) {
    if (c == deck_control::L3 || c == deck_control::R3) continue;  // no tap area of their own
    SCOPED_TRACE(kDeckControlTable[c].label);
    ImVec2 at = deck_control_rect(l, c).GetCenter();
    if (c == deck_control::Touchscreen) at.y -= 0.3f * l.screen.GetHeight();  // clear of the drawn texts' middle
    page.tap_at(at);
    EXPECT_EQ(page.f.app.gamepad.selected_control, c);
    EXPECT_TRUE(page.shows(std::string("selected · ") + kDeckControlTable[c].label));
  }
  // The last control tapped in the loop is still selected, so its hint is on the page until the
  // selection is cleared.
  EXPECT_TRUE(page.shows("press “assign bind”"));
  page.tap("clear selection");
  EXPECT_EQ(page.f.app.gamepad.selected_control, kNoControl);
  EXPECT_FALSE(page.shows("press “assign bind”"));
}

// The sticks come with y up; the screen's y grows downwards. A knob moves
// the way the stick is pushed.
TEST(GamepadPage, KnobsMoveTheWayTheStickIsPushed) {
  const struct {
    const char* what;
    bool left;
    float x, y;
  } cases[] = {
      {"left stick up", true, 0, 1},   {"left stick right", true, 1, 0},   {"right stick up", false, 0, 1},
      {"right stick right", false, 1, 0}, {"left stick down left", true, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new page starts with the knobs at rest, so the travel of one case does not run into the
    // next.
    GamepadPageFrames page;
    page.frames(2);
    const DeckLayout l = page.layout();
    // The stick values go straight into the snapshot the page reads, past the input mapping.
    PadState& s = page.f.app.input.feed.input_snapshot;
    (c.left ? s.lx : s.rx) = c.x;
    (c.left ? s.ly : s.ry) = c.y;
    const ImVec2 centre = c.left ? l.left_stick : l.right_stick;
    const float r = l.stick_radius;
    // Both knobs have the same colour, so the search is kept to the square around the stick under
    // test.
    const ImRect within(centre - ImVec2(r, r), centre + ImVec2(r, r));
    // Full deflection moves the knob 0.55 of the stick's radius along each axis, with y negated
    // for the screen. Pushed down left, (-1, -1) gives an offset of (-0.55r, +0.55r).
    const ImVec2 want = centre + ImVec2(c.x, -c.y) * (0.55f * r);
    page.frames(8);  // the knob's 0.08 s travel
    const auto knob = test::bounds_of_colour_within(page.ui.draw_data(), im_colour(deck_colours(true).stick_knob), within);
    ASSERT_TRUE(knob);
    EXPECT_NEAR(knob->GetCenter().x, want.x, 1.0f);
    EXPECT_NEAR(knob->GetCenter().y, want.y, 1.0f);
  }
}

// A finger on a trackpad, from the controller's report through the raw
// reader and the input mapping (the report's y grows towards the pad's top):
// its point is drawn where it touches, over the lit cell, and that cell is
// the zone that a bind captured at the same spot records.
TEST(GamepadPage, TrackpadFingersLightTheZoneABindWouldCapture) {
  const struct {
    const char* what;
    bool left;
    test::PadFinger finger;
  } cases[] = {
      {"left pad, lower right", true, {0.5f, -0.5f}},
      {"left pad, near the top", true, {0, 0.8f}},
      {"right pad, bottom left", false, {-0.8f, -0.8f}},
      {"right pad, top right", false, {0.9f, 0.9f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GamepadPageFrames page;
    page.frames(2);
    const DeckLayout l = page.layout();
    // The reader, the state and the trackers outlive the single report, because lifting the finger
    // can only be recognised against the touch before it.
    HidReportState reader;
    PadState state;
    InputTrackers trackers;
    // Takes one report the whole way: raw bytes to device events, those through the mapping to
    // input events, and these into the app.
    auto report = [&](const test::DeckControls& controls) {
      std::vector<DeviceEvent> device;
      handle_hid_read(reader, test::deck_state_report(controls), "/dev/hidraw0", device);
      for (const DeviceEvent& d : device) {
        std::vector<InputEvent> events;
        apply_device_event(d, state, trackers, page.f.clock.now(), events);
        for (const InputEvent& e : events) handle_input_event(page.f.app, e, page.f.clock.now());
      }
    };
    test::DeckControls touching;
    (c.left ? touching.left_pad : touching.right_pad) = c.finger;
    report(touching);
    page.frames(1);

    const ImRect pad = c.left ? l.left_pad : l.right_pad;
    // The touch area is inset on all four sides by 12% of the pad's width, and the finger's range
    // of -1 to 1 spans what is left.
    const float m = 0.12f * pad.GetWidth();
    const ImRect in(pad.Min + ImVec2(m, m), pad.Max - ImVec2(m, m));
    const Palette pal = palette_for_mode(true);
    const auto point = test::bounds_of_colour_within(page.ui.draw_data(), im_colour(pal.accent), pad);
    ASSERT_TRUE(point);
    const ImVec2 got = point->GetCenter();
    // For a finger at x 0.5 and y_up -0.5 this gives (0.5 + 1) / 2 = 0.75 of the width and (1 +
    // 0.5) / 2 = 0.75 of the height, measured from the top left.
    EXPECT_NEAR(got.x, in.Min.x + in.GetWidth() * (c.finger.x + 1) / 2, 1.0f);
    EXPECT_NEAR(got.y, in.Min.y + in.GetHeight() * (1 - c.finger.y_up) / 2, 1.0f);
    EXPECT_EQ(got.y < pad.GetCenter().y, c.finger.y_up > 0) << "the pad's top is drawn at the top";
    // The cell is drawn in a weaker accent than the point, which lets the two be found separately
    // in the same pad.
    const auto cell = test::bounds_of_colour_within(page.ui.draw_data(), im_colour(at_strength(pal.accent, 0.55f)), pad);
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->Contains(got)) << "the lit cell lies under the touch point";

    // The finger lifts while a bind waits for a gesture.
    page.f.app.binds.bind_editor = BindEditor{};
    page.f.app.binds.capture_mode = true;
    // Default controls have no finger on either pad.
    report({});
    const auto trigger = trigger_to_store(*page.f.app.binds.bind_editor);
    ASSERT_TRUE(trigger);
    const auto* gesture = trigger->get_if<Trigger::Gesture>();
    ASSERT_TRUE(gesture && gesture->spec.zone);
    const float cw = in.GetWidth() / 8, ch = in.GetHeight() / 8;
    // The centre of the lit cell gives its column and row, counted from the top left of an 8 by 8
    // grid. For the finger at (0.9, 0.9) that is 0.95 * 8 = 7.6, column 7, and 0.05 * 8 = 0.4, row
    // 0.
    const PadZone lit{static_cast<std::uint8_t>((cell->GetCenter().x - in.Min.x) / cw),
                      static_cast<std::uint8_t>((cell->GetCenter().y - in.Min.y) / ch), 1};
    EXPECT_EQ(*gesture->spec.zone, lit) << "captured col " << int(gesture->spec.zone->col) << " row "
                                        << int(gesture->spec.zone->row);
  }
}

TEST(GamepadPage, TheSelectionListsItsBindsAndAssigns) {
  GamepadPageFrames page;
  // The first two binds carry the code 318 but the label "R3", while the control is called "right
  // stick", so the page must match them by code. The third has another code and must stay out of
  // the list.
  page.f.app.config.binds = {
      Bind{"1", "stick click", Trigger::Button{"steam deck", "318", "R3"}, Action::Mute{}, true},
      Bind{"2", "old click", Trigger::Button{"steam deck", "318", "R3"}, Action::None{}, false},
      Bind{"3", "A bind", Trigger::Button{"steam deck", "304", "A"}, Action::None{}, true}};
  page.frames(2);
  page.tap_at(deck_control_rect(page.layout(), deck_control::RightStick).GetCenter());
  EXPECT_EQ(page.f.app.gamepad.selected_control, deck_control::RightStick);
  EXPECT_TRUE(page.shows("button code 318 · press a button on the deck to see it here"));
  EXPECT_TRUE(page.shows("stick click"));
  EXPECT_TRUE(page.shows("old click"));
  EXPECT_FALSE(page.shows("A bind"));
  EXPECT_FALSE(page.shows("nothing is assigned to this control yet"));

  BindState& b = page.f.app.binds;
  page.tap("assign a bind");
  ASSERT_TRUE(b.bind_editor);
  // The new bind's name, trigger and code text are filled in from the selected control. No bind id
  // means that saving would not replace an existing bind.
  EXPECT_EQ(b.bind_editor->name, "right stick");
  EXPECT_EQ(b.bind_editor->trigger, (Trigger{Trigger::Button{"steam deck", "318", "right stick"}}));
  EXPECT_EQ(b.bind_editor->button_code_text, "318");
  EXPECT_FALSE(b.bind_editor->bind_id);
  EXPECT_FALSE(b.capture_mode);
  // Closed by hand, so that an open editor after the next tap can only be a new one.
  b.bind_editor.reset();
  page.f.clock.advance(1s);
  // A leftover from an earlier capture, put here to see that starting a new one clears it.
  b.last_gesture_capture = page.f.clock.now();
  page.tap("capture from deck");
  ASSERT_TRUE(b.bind_editor);
  EXPECT_EQ(b.bind_editor->name, "right stick");
  EXPECT_TRUE(b.capture_mode);
  EXPECT_EQ(b.capture_started_at, page.f.clock.now());
  EXPECT_FALSE(b.last_gesture_capture);
  b.bind_editor.reset();
  b.capture_mode = false;

  page.frames(1);
  // Two binds are listed, and the tap lands on the button of the first.
  page.tap("edit");
  ASSERT_TRUE(b.bind_editor);
  EXPECT_EQ(b.bind_editor->bind_id, "1");
  EXPECT_EQ(b.bind_editor->name, "stick click");
  b.bind_editor.reset();
  page.frames(1);

  // No bind has this control's code, so the page shows its empty state.
  page.tap_at(deck_control_rect(page.layout(), deck_control::L4).GetCenter());
  EXPECT_TRUE(page.shows("nothing is assigned to this control yet"));
  EXPECT_TRUE(page.shows("unbound"));
}

TEST(GamepadPage, TheScaleSliderSavesAtOnceTheSwitchesDoNot) {
  GamepadPageFrames page;
  page.frames(2);
  const auto slider = control_rect("scale slider");
  ASSERT_TRUE(slider);
  // A drag of the knob from the middle (scale 1) to the right.
  const ImVec2 knob = slider->GetCenter();
  // The move, the press and the drag steps get frames of their own, because ImGui works out
  // hovering and dragging from one frame to the next.
  page.ui.mouse_move(knob, true);
  page.frames(1);
  page.ui.mouse_button(0, true, true);
  page.frames(1);
  for (int i = 1; i <= 4; ++i) {
    page.ui.mouse_move(ImVec2(knob.x + 10.0f * i, knob.y), true);
    page.frames(1);
  }
  page.ui.mouse_button(0, false, true);
  page.frames(1);
  EXPECT_GT(page.f.app.deck_view.scale, 1.0f);
  ASSERT_FALSE(page.f.saves.empty());
  // The saved scale has to be the one now on screen, not a value from earlier in the drag.
  EXPECT_EQ(page.f.saves.back().deck_view.scale, page.f.app.deck_view.scale);
  // Counted before the switch is used, so that the check below covers the switch alone.
  const auto saves = page.f.saves.size();
  const auto glow = find_drawn_text(page.ui.draw_data(), "glow");
  ASSERT_TRUE(glow);
  page.tap_at(ImVec2(glow->Min.x - 8 - 26, glow->GetCenter().y));  // the switch left of its caption
  EXPECT_FALSE(page.f.app.deck_view.glow);
  // The switch changes the view at once but must not write the config.
  EXPECT_EQ(page.f.saves.size(), saves);
}

TEST(GamepadPage, KindLabelsAndTheClearCrossAtTheirSizes) {
  GamepadPageFrames page;
  page.frames(2);
  // The cross is drawn only while a control is selected.
  page.tap_at(deck_control_rect(page.layout(), deck_control::A).GetCenter());
  page.frames(1);
  const ImDrawData* d = page.ui.draw_data();
  const struct {
    const char* text;
    float px;
  } sizes[] = {{"Xbox 360", 13.5f}, {"DualShock 4", 13.5f}, {"DualSense", 13.5f}, {"Switch 2 Pro", 13.5f}, {"×", 11.0f}};
  // A text that is not drawn counts as 0 px and so fails the size check.
  for (const auto& s : sizes) EXPECT_NEAR(test::drawn_text_px(d, s.text).value_or(0), s.px, 0.05f) << s.text;

  // The cross is a caption, with no frame of its own around it.
  const auto cross = control_rect("×");
  ASSERT_TRUE(cross);
  const Palette p = palette_for_mode(page.ui.context());
  // A frame would show as vertices in one of the two line colours inside the cross's rectangle.
  for (const Colour c : {p.line_strong, p.line})
    for (const ImVec2 v : test::vertices_of_colour(page.ui.draw_data(), im_colour(c)))
      EXPECT_FALSE(cross->Contains(v)) << "a frame line at " << v.x << "," << v.y;
  // Even without a frame the cross has to take the tap and clear the selection.
  page.tap("×");
  EXPECT_EQ(page.f.app.gamepad.selected_control, kNoControl);
}

}  // namespace
}  // namespace vtl
