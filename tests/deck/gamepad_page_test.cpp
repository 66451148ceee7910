// The gamepad page drawn headless: the pad's states in both modes, taps on
// the drawing selecting each control, the selection's binds and assign
// buttons, the appearance row, and knobs and touch points drawn the way
// the controls are pushed.
#define IMGUI_DEFINE_MATH_OPERATORS
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gamepad/deck_drawing.hpp"
#include "gamepad/gamepad_page.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_app_fixture.hpp"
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

class GamepadPageFrames : public test::PageFrames {
 public:
  explicit GamepadPageFrames(bool dark = true) : PageFrames(draw_gamepad_page, ImVec2(1280, 2000)) {
    apply_theme(ui.context(), dark);
    f.app.nav.page = Page::Gamepad;
  }
  DeckLayout layout() {
    const auto area = control_rect("deck drawing");
    EXPECT_TRUE(area);
    return layout_deck(area.value_or(ImRect(0, 0, 1, 1)));
  }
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
         s.pads.push_back(PadInfo{"1f", "couch pad", PadKind::Xbox360});
         s.pads.back().connected = true;
         p.f.app.link.computer_status = s;
         p.f.app.input.feed.input_device_names = {"Steam Deck (hidraw) · /dev/hidraw2"};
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
      GamepadPageFrames page(dark);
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
  live.tap("go live");
  EXPECT_TRUE(live.f.app.link.pad_live);
}

TEST(GamepadPage, TappingTheDrawingSelectsEachControl) {
  GamepadPageFrames page;
  page.frames(2);
  const DeckLayout l = page.layout();
  for (std::uint8_t c = 0; c < kDeckControls; ++c) {
    if (c == deck_control::L3 || c == deck_control::R3) continue;  // no tap area of their own
    SCOPED_TRACE(kDeckControlTable[c].label);
    ImVec2 at = deck_control_rect(l, c).GetCenter();
    if (c == deck_control::Touchscreen) at.y -= 0.3f * l.screen.GetHeight();  // clear of the drawn texts' middle
    page.tap_at(at);
    EXPECT_EQ(page.f.app.gamepad.selected_control, c);
    EXPECT_TRUE(page.shows(std::string("selected · ") + kDeckControlTable[c].label));
  }
  EXPECT_TRUE(page.shows("press “assign bind”"));
  page.tap("clear selection");
  EXPECT_EQ(page.f.app.gamepad.selected_control, kNoControl);
  EXPECT_FALSE(page.shows("press “assign bind”"));
}

// The deck reports sticks and trackpad points with y up; the screen's y
// grows downwards. A knob, and a touch point with its lit cell, moves the
// way the control is pushed.
TEST(GamepadPage, KnobsAndTouchPointsMoveTheWayTheControlIsPushed) {
  enum Control { LeftStick, RightStick, LeftPad, RightPad };
  const struct {
    const char* what;
    Control control;
    float x, y;
  } cases[] = {
      {"left stick up", LeftStick, 0, 1},      {"left stick right", LeftStick, 1, 0},
      {"right stick up", RightStick, 0, 1},    {"right stick right", RightStick, 1, 0},
      {"left stick down left", LeftStick, -1, -1},
      {"left pad near the top", LeftPad, 0, 0.8f}, {"left pad right", LeftPad, 0.8f, 0},
      {"right pad near the top", RightPad, 0, 0.8f}, {"right pad bottom left", RightPad, -0.8f, -0.8f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GamepadPageFrames page;
    page.frames(2);
    const DeckLayout l = page.layout();
    PadState& s = page.f.app.input.feed.input_snapshot;
    ImRect within;
    ImVec2 want;
    ImU32 drawn = 0;
    const Palette pal = palette_for_mode(true);
    if (c.control == LeftStick || c.control == RightStick) {
      (c.control == LeftStick ? s.lx : s.rx) = c.x;
      (c.control == LeftStick ? s.ly : s.ry) = c.y;
      const ImVec2 centre = c.control == LeftStick ? l.left_stick : l.right_stick;
      const float r = l.stick_radius;
      within = ImRect(centre - ImVec2(r, r), centre + ImVec2(r, r));
      want = centre + ImVec2(c.x, -c.y) * (0.55f * r);
      drawn = im_colour(deck_colours(true).stick_knob);
    } else {
      const int side = c.control == LeftPad ? 0 : 1;
      page.f.app.input.feed.trackpad_view[side].last_touch = TrackpadView::Touch{c.x, c.y, page.f.clock.now()};
      within = side ? l.right_pad : l.left_pad;
      const float m = 0.12f * within.GetWidth();
      const ImRect in(within.Min + ImVec2(m, m), within.Max - ImVec2(m, m));
      want = ImVec2(in.Min.x + in.GetWidth() * (c.x + 1) / 2, in.Min.y + in.GetHeight() * (1 - c.y) / 2);
      drawn = im_colour(pal.accent);
    }
    page.frames(8);  // the knob's 0.08 s travel
    std::vector<ImVec2> at;
    for (ImVec2 v : test::vertices_of_colour(page.ui.draw_data(), drawn))
      if (within.Contains(v)) at.push_back(v);
    ASSERT_FALSE(at.empty());
    ImRect bounds(at[0], at[0]);
    for (ImVec2 v : at) bounds.Add(v);
    const ImVec2 got = bounds.GetCenter();
    EXPECT_NEAR(got.x, want.x, 1.0f);
    EXPECT_NEAR(got.y, want.y, 1.0f);
    const ImVec2 rest = within.GetCenter();
    if (c.y != 0) {
      EXPECT_EQ(got.y < rest.y, c.y > 0) << "up is drawn above the rest position";
    }
    if (c.x != 0) {
      EXPECT_EQ(got.x > rest.x, c.x > 0) << "right is drawn to the right";
    }
    if (c.control == LeftPad || c.control == RightPad) {
      const auto cell = test::bounds_of_colour(page.ui.draw_data(), im_colour(at_strength(pal.accent, 0.55f)));
      ASSERT_TRUE(cell);
      EXPECT_TRUE(cell->Contains(got)) << "the lit cell lies under the touch point";
    }
  }
}

TEST(GamepadPage, TheSelectionListsItsBindsAndAssigns) {
  GamepadPageFrames page;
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
  EXPECT_EQ(b.bind_editor->name, "right stick");
  EXPECT_EQ(b.bind_editor->trigger, (Trigger{Trigger::Button{"steam deck", "318", "right stick"}}));
  EXPECT_EQ(b.bind_editor->button_code_text, "318");
  EXPECT_FALSE(b.bind_editor->bind_id);
  EXPECT_FALSE(b.capture_mode);
  b.bind_editor.reset();
  page.f.clock.advance(1s);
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
  page.tap("edit");
  ASSERT_TRUE(b.bind_editor);
  EXPECT_EQ(b.bind_editor->bind_id, "1");
  EXPECT_EQ(b.bind_editor->name, "stick click");
  b.bind_editor.reset();
  page.frames(1);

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
  EXPECT_EQ(page.f.saves.back().deck_view.scale, page.f.app.deck_view.scale);
  const auto saves = page.f.saves.size();
  const auto glow = find_drawn_text(page.ui.draw_data(), "glow");
  ASSERT_TRUE(glow);
  page.tap_at(ImVec2(glow->Min.x - 8 - 26, glow->GetCenter().y));  // the switch left of its caption
  EXPECT_FALSE(page.f.app.deck_view.glow);
  EXPECT_EQ(page.f.saves.size(), saves);
}

TEST(GamepadPage, KindLabelsAndTheClearCrossAtTheirSizes) {
  GamepadPageFrames page;
  page.frames(2);
  page.tap_at(deck_control_rect(page.layout(), deck_control::A).GetCenter());
  page.frames(1);
  const ImDrawData* d = page.ui.draw_data();
  const struct {
    const char* text;
    float px;
  } sizes[] = {{"Xbox 360", 13.5f}, {"DualShock 4", 13.5f}, {"DualSense", 13.5f}, {"Switch 2 Pro", 13.5f}, {"×", 11.0f}};
  for (const auto& s : sizes) EXPECT_NEAR(test::drawn_text_px(d, s.text).value_or(0), s.px, 0.05f) << s.text;

  // The cross is a caption, with no frame of its own around it.
  const auto cross = control_rect("×");
  ASSERT_TRUE(cross);
  const Palette p = palette_for_mode(page.ui.context());
  for (const Colour c : {p.line_strong, p.line})
    for (const ImVec2 v : test::vertices_of_colour(page.ui.draw_data(), im_colour(c)))
      EXPECT_FALSE(cross->Contains(v)) << "a frame line at " << v.x << "," << v.y;
  page.tap("×");
  EXPECT_EQ(page.f.app.gamepad.selected_control, kNoControl);
}

}  // namespace
}  // namespace vtl
