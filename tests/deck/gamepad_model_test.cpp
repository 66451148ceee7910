// The gamepad page's rules without a window: the drawing's size and
// geometry, its colour arithmetic, the drawn screen's lines and the
// panels' texts.
#include <gtest/gtest.h>

#include <cmath>

#include "gamepad/deck_drawing.hpp"
#include "gamepad/gamepad_model.hpp"
#include "gamepad/gamepad_state.hpp"
#include "theme/widgets.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
// One hour past the clock's zero, so a test can step back, as with t0 - 1s, and no event shares
// its time with a default Instant.
const Instant t0 = Instant{} + 1h;

TEST(GamepadModel, DrawingSize) {
  const struct {
    float available, scale, width;
  } cases[] = {{1000, 0.6f, 600}, {1000, 1.4f, 1000}, {1000, 0.2f, 600}, {1600, 1.0f, 1120},
               {2000, 1.4f, 1120}, {0, 1.0f, 1}};
  // Scale 0.6 of 1000 gives 600, and 0.2 gives no less than that. Scale 1.4 cannot pass the 1000
  // available, wide windows stop at 1120, and no space at all still gives a width of 1, so later
  // arithmetic has no zero size.
  for (const auto& c : cases) {
    const ImVec2 s = deck_drawing_size(c.available, c.scale);
    EXPECT_FLOAT_EQ(s.x, c.width) << c.available << " × " << c.scale;
    EXPECT_FLOAT_EQ(s.y, c.width / 2.62f);
  }
  // 600 / 2.62 is about 229.01, which is 229 in whole pixels.
  EXPECT_EQ(static_cast<int>(deck_drawing_size(1000, 0.6f).y), 229);
}

TEST(GamepadModel, BottomLine) {
  PadState eight;
  // Eight buttons are held but the line names seven, so the one for 0x80 is left out.
  eight.buttons = 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x80;
  PadState seven_and_triggers;
  seven_and_triggers.buttons = 0x7f;
  // The seven buttons already fill the line, so the fully pulled triggers add nothing to it.
  seven_and_triggers.lt = seven_and_triggers.rt = 1;
  PadState triggers;
  triggers.buttons = 0x4000;
  // The trigger threshold is strict: exactly 0.08 is not a press, while 0.0801 is. That is why
  // only RT shows up in the expected text.
  triggers.lt = 0.08f;
  triggers.rt = 0.0801f;
  const struct {
    bool selected;
    PadState state;
    bool devices;
    BottomLineKind kind;
    std::string text;
  } cases[] = {
      {true, eight, true, BottomLineKind::AssignHint, "press “assign bind”"},
      {false, eight, true, BottomLineKind::Pressed, "A  B  X  Y  LB  RB  View"},
      {false, seven_and_triggers, true, BottomLineKind::Pressed, "A  B  X  Y  LB  RB  View"},
      {false, triggers, false, BottomLineKind::Pressed, "→  RT"},
      {false, PadState{}, true, BottomLineKind::PressAButton, "press a button"},
      {false, PadState{}, false, BottomLineKind::NoAccess, "no access to /dev/input"},
  };
  // The rows also fix the priority: a selected control wins over held buttons, held buttons win
  // over missing device access, and the access message appears only when nothing is pressed.
  for (const auto& c : cases) {
    const BottomLine line = bottom_line(c.selected, c.state, c.devices, UiLang::English);
    EXPECT_EQ(line.kind, c.kind) << c.text;
    EXPECT_EQ(line.text, c.text);
  }
}

TEST(GamepadModel, AgesOfStatusKeysAndTouches) {
  EXPECT_TRUE(status_fresh(true, t0, t0 + 2900ms));
  // The limit itself is already stale: 2.9 s passes and 3 s does not.
  EXPECT_FALSE(status_fresh(true, t0, t0 + 3s));
  EXPECT_FALSE(status_fresh(false, t0, t0));
  // A time stamp later than now counts as fresh, so a status that lands after the frame's time was
  // taken does not flicker.
  EXPECT_TRUE(status_fresh(true, t0 + 1s, t0));

  const KeyPress a{"A", 0x130, t0};
  EXPECT_EQ(last_key_line(a, t0 + 5900ms), "A · 0x130");
  // A press later than now is shown as well, and the line disappears at exactly 6 s.
  EXPECT_EQ(last_key_line(a, t0 - 1s), "A · 0x130");
  EXPECT_FALSE(last_key_line(a, t0 + 6s));
  EXPECT_FALSE(last_key_line(std::nullopt, t0));
  // Negative ages are cut to zero, so callers need no check of their own for a time that lies
  // ahead.
  EXPECT_DOUBLE_EQ(seconds_since(t0 + 1s, t0), 0.0);

  TrackpadView v;
  v.last_touch = TrackpadView::Touch{0.5f, -0.25f, t0};
  // A touch is still recent after 240 ms and no longer after 300 ms. The limit lies somewhere
  // between and is not fixed by these checks.
  EXPECT_TRUE(pad_touch(v, t0 + 240ms).recent);
  EXPECT_FALSE(pad_touch(v, t0 + 300ms).recent);
  EXPECT_FALSE(pad_touch(TrackpadView{}, t0).recent);
}

TEST(GamepadModel, TrackpadLines) {
  TrackpadView v;
  v.samples = 12;
  v.touch = true;
  v.pressure = 40;
  EXPECT_EQ(trackpad_line('L', v, UiLang::English), "L: reports 12 · bit 1 · press 40 · --");
  // The position comes from the last touch and not from the touch bit: with the bit at 0 the
  // coordinates are still printed, and "--" appears only when there has been no touch.
  v.last_touch = TrackpadView::Touch{0.25f, -1.0f, t0};
  v.touch = false;
  EXPECT_EQ(trackpad_line('R', v, UiLang::English), "R: reports 12 · bit 0 · press 40 · +0.25 -1.00");
  EXPECT_EQ(trackpad_line('R', v, UiLang::Russian), "R: отчётов 12 · бит 0 · давл. 40 · +0.25 -1.00");
}

TEST(GamepadModel, LayoutNumbers) {
  // A width of 1000 keeps the expected numbers readable, and the origin of 10, 20 exposes any
  // position that forgets to add the drawing's corner: the screen's centre is at 10 + 500 = 510.
  const float w = 1000, h = w / 2.62f;
  const DeckLayout l = layout_deck(ImRect(10, 20, 10 + w, 20 + h));
  // Positions pass through several float multiplications, so they are compared to a hundredth of a
  // pixel instead of exactly.
  auto near = [](ImVec2 a, ImVec2 b) { return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f; };
  EXPECT_TRUE(near(l.screen.GetCenter(), ImVec2(510, 20 + 0.535f * h)));
  EXPECT_FLOAT_EQ(l.screen.GetWidth(), 550);
  EXPECT_FLOAT_EQ(l.screen.GetHeight(), 344);
  EXPECT_FLOAT_EQ(l.left_pad.GetWidth(), 110);
  EXPECT_TRUE(near(l.back[1].rect.GetCenter(), ImVec2(98, 20 + 0.905f * h)));
  EXPECT_EQ(l.back[1].control, deck_control::L5);
  EXPECT_EQ(l.back[2].control, deck_control::R4);
  // The left key's centre is the cross's centre at 10 + 78, moved 24.5 to the left, which makes x
  // 63.5.
  EXPECT_TRUE(near(dpad_key_rect(l, deck_control::DpadLeft).GetCenter(), ImVec2(10 + 78 - 24.5f, 20 + 0.235f * h)));
  EXPECT_TRUE(near(face_centre(l, deck_control::A), ImVec2(945, 20 + (0.235f + 0.066f) * h)));
  EXPECT_FLOAT_EQ(deck_control_rect(l, deck_control::R3).GetWidth(), 2 * 29.5f);
  // The stick click is drawn around the stick's own centre, so the two areas overlap on purpose
  // and the loop below has to exempt them.
  EXPECT_EQ(deck_control_rect(l, deck_control::R3).GetCenter().x,
            deck_control_rect(l, deck_control::RightStick).GetCenter().x);
  // The squares of neighbouring keys touch at their corners, but each
  // control's centre lies in its own tap area alone.
  for (std::uint8_t a = 0; a < kDeckControls; ++a)
    for (std::uint8_t b = 0; b < kDeckControls; ++b) {
      // L3 and R3 are skipped in both roles. The touchscreen is skipped only as the containing
      // area, so its own centre must still lie outside every other control checked.
      const bool shared = (a == deck_control::L3 || a == deck_control::R3 || b == deck_control::L3 ||
                           b == deck_control::R3 || b == deck_control::Touchscreen);
      if (a == b || shared) continue;
      EXPECT_FALSE(deck_control_rect(l, b).Contains(deck_control_rect(l, a).GetCenter()))
          << kDeckControlTable[a].label << " in " << kDeckControlTable[b].label;
    }
  EXPECT_EQ(control_code_text(deck_control::RightStick), "318");
  EXPECT_EQ(control_code_text(deck_control::L5), "706");
  // No control gives an empty text, not a number.
  EXPECT_EQ(control_code_text(kNoControl), "");
}

TEST(GamepadModel, ColourArithmetic) {
  const Colour black{0, 0, 0, 255}, white{255, 255, 255, 255};
  // Halves round up: 127.5 becomes 128, and in the next check 10.5 becomes 11 in all four
  // channels, alpha included. Plain truncation would give 127 and 10.
  EXPECT_EQ(mix_colour(black, white, 0.5f), (Colour{128, 128, 128, 255}));
  EXPECT_EQ(mix_colour(Colour{10, 10, 10, 10}, Colour{11, 11, 11, 11}, 0.5f), (Colour{11, 11, 11, 11}));
  EXPECT_EQ(mix_colour(black, white, 0.0f), black);
  // Strength scales the colour channels together with alpha: 255 * 0.35 = 89.25, so each becomes
  // 89.
  EXPECT_EQ(at_strength(white, 0.35f), (Colour{89, 89, 89, 89}));
  EXPECT_EQ(deck_colours(false).body, rgb(219, 217, 228));
  EXPECT_EQ(deck_colours(false).key, rgb(241, 240, 246));
  EXPECT_EQ(deck_colours(false).screen, deck_colours(true).screen);
  EXPECT_EQ(deck_colours(true).body_shadow, (Colour{0, 0, 0, 120}));
}

TEST(GamepadModel, TriggerTextAndTouchCells) {
  // Percentages are rounded, so 0.005 shows as 1. NAN and INFINITY must be caught before the
  // conversion, because turning them into an integer is undefined in C++.
  const std::pair<float, const char*> texts[] = {{0, "LT 0"}, {0.5f, "LT 50"}, {1, "LT 100"}, {0.005f, "LT 1"},
                                                 {NAN, "LT 0"}, {INFINITY, "LT 0"}};
  for (const auto& [v, want] : texts) EXPECT_EQ(trigger_text("LT", v), want) << v;
  // The range from -1 to 1 is split into eight cells of 0.25, so the first border is at -0.75,
  // between -0.76 and -0.74. The value 1 would land in cell 8 and is held at 7, and values outside
  // the range go to the nearest end cell.
  const std::pair<float, int> cells[] = {{1, 7}, {-1, 0}, {0, 4}, {-0.76f, 0}, {-0.74f, 1}, {5, 7}, {-5, 0}};
  for (const auto& [v, want] : cells) EXPECT_EQ(touch_cell(v), want) << v;
}

TEST(GamepadModel, PanelTexts) {
  EXPECT_EQ(pad_panel_state(false, false, false), PadPanelState::NoPad);
  // A pad that does not exist yet but is being made has its own state, so it is not reported as
  // missing.
  EXPECT_EQ(pad_panel_state(false, true, false), PadPanelState::Creating);
  EXPECT_EQ(pad_panel_state(true, false, false), PadPanelState::Paused);
  EXPECT_EQ(pad_panel_state(true, false, true), PadPanelState::Live);
  const struct {
    PadPanelState state;
    DotTone dot;
    const char* text;
    const char* button;
  } rows[] = {{PadPanelState::Live, DotTone::Good, "live · input goes to the computer", "stop"},
              {PadPanelState::Paused, DotTone::Warn, "pad paused", "go live"},
              {PadPanelState::NoPad, DotTone::Faint, "pad not created", "create and go live"}};
  for (const auto& r : rows) {
    const LiveRow row = live_row(r.state, UiLang::English);
    EXPECT_EQ(row.dot, r.dot);
    EXPECT_EQ(row.text, r.text);
    EXPECT_EQ(row.button, r.button);
  }
  // The two flags are worded independently: waiting or connected comes from the first, streaming
  // or paused from the second, so "waiting · streaming" is a valid line.
  EXPECT_EQ(pad_status_line(PadKind::SwitchPro, false, true, UiLang::English), "Switch 2 Pro · waiting · streaming");
  EXPECT_EQ(pad_status_line(PadKind::DualSense, true, false, UiLang::English), "DualSense · connected · paused");

  // Code 704 occurs only in the disabled single-button bind and 705 only in the enabled combo, so
  // each check below tests one rule alone.
  const std::vector<Bind> binds = {
      Bind{"1", "off", Trigger::Button{"steam deck", "704", "L4"}, Action::None{}, false},
      Bind{"2", "combo", Trigger::Combo{{"705", "706"}, ""}, Action::None{}, true}};
  EXPECT_FALSE(control_unbound(binds, "704"));  // a disabled bind still counts
  EXPECT_TRUE(control_unbound(binds, "705"));   // combos do not
}

}  // namespace
}  // namespace vtl
