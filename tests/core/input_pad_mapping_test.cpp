/*
 * Checks how device events change a PadState and which InputEvents they post. Coord keeps state
 * and trackers between calls, so one test can play a sequence of events and look at both the
 * returned list and the state left behind. In these tests keys may do both, axes change the state
 * without posting, and trackpad samples post without changing it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "input/pad_mapping.hpp"

using namespace vtl;

namespace {

// An hour past a default InputInstant, so it cannot be mistaken for an unset time. Every event
// gets this same instant, so no time passes between them.
const InputInstant kT0 = InputInstant{} + std::chrono::hours(1);

struct Coord {
  PadState state;
  InputTrackers trackers;
  std::vector<InputEvent> apply(DeviceEvent ev) {
    std::vector<InputEvent> out;
    apply_device_event(ev, state, trackers, kT0, out);
    return out;
  }
};

// The tests pass v as 1 for a press, 0 for a release and 2 for a repeat. With code 0 and v -1 the
// event is a reader's notice and dev carries its text.
DeviceEvent key(DeviceKind k, std::uint16_t code, std::int32_t v, std::string dev = "pad") {
  return DeviceEvent{DeviceEvent::Key{k, code, v, std::move(dev)}};
}
DeviceEvent axis(DeviceKind k, std::uint16_t code, float v) { return DeviceEvent{DeviceEvent::Axis{k, code, v}}; }
InputEvent key_ev(std::string label, std::string dev, std::uint16_t code, bool pressed) {
  return InputEvent{InputEvent::Key{std::move(label), std::move(dev), code, pressed}};
}

}  // namespace

// A code without a table entry, 0 included, gets KEY_ and its decimal value.
TEST(ControlName, TableElseKeyAndCode) {
  struct Case {
    std::uint16_t code;
    const char* name;
  } cases[] = {{114, "Volume \u2212"}, {103, "\u2191"}, {547, "D-pad \u2192"}, {704, "L4"}, {294, "QAM"},
               {275, "KEY_275"}, {0, "KEY_0"}, {999, "KEY_999"}};
  for (const Case& c : cases) EXPECT_EQ(control_name(c.code), c.name);
}

TEST(DeviceEventMapping, KeysSetBitsAndPostLabelledPresses) {
  Coord c;
  EXPECT_EQ(c.apply(key(DeviceKind::Gamepad, 304, 1)), (std::vector{key_ev("A", "pad", 304, true)}));
  EXPECT_EQ(c.state.buttons, pad_button::A);
  EXPECT_EQ(c.apply(key(DeviceKind::Keys, 115, 2, "kbd")), (std::vector{key_ev("Volume +", "kbd", 115, true)}))
      << "a repeat counts as a press";
  // The release comes from another device kind than the press and still clears the bit: both kinds
  // write the same buttons field.
  c.apply(key(DeviceKind::DeckGamepad, 304, 0));
  EXPECT_EQ(c.state.buttons, 0u);

  c.apply(axis(DeviceKind::Gamepad, 2, 0.3f));
  // Code 312 drives the analogue value instead of a bit: a press puts lt at 1.0 over the 0.3 from
  // the axis, and the release puts it at 0.0 although the axis last said 0.3.
  c.apply(key(DeviceKind::Gamepad, 312, 1));
  EXPECT_EQ(c.state.lt, 1.0f);
  EXPECT_EQ(c.state.buttons, 0u) << "LT has no bit";
  c.apply(axis(DeviceKind::Gamepad, 2, 0.3f));
  c.apply(key(DeviceKind::Gamepad, 312, 0));
  EXPECT_EQ(c.state.lt, 0.0f);

  // A gamepad key with code 0 and a key from the motion device are dropped, yet code 0 from the
  // touch device is posted as KEY_0, so the filter depends on the kind.
  EXPECT_TRUE(c.apply(key(DeviceKind::Gamepad, 0, 1)).empty());
  EXPECT_TRUE(c.apply(key(DeviceKind::Motion, 304, 1)).empty());
  EXPECT_EQ(c.state.buttons, 0u);
  EXPECT_EQ(c.apply(key(DeviceKind::Touch, 0, 1, "screen")), (std::vector{key_ev("KEY_0", "screen", 0, true)}));
  EXPECT_EQ(c.apply(key(DeviceKind::Keys, 0, -1, "event3: No such device")),
            (std::vector{InputEvent{InputEvent::ReaderNotice{"event3: No such device"}}}));
}

TEST(DeviceEventMapping, PadClicksReachTheTrackerOnlyFromTheDeck) {
  Coord c;
  EXPECT_EQ(c.apply(key(DeviceKind::Gamepad, 290, 1)), (std::vector{key_ev("R-pad", "pad", 290, true)}));
  // The press was still posted with its label; only the tracker ignores it. In pads, index 0 is
  // the left pad and 1 the right.
  EXPECT_FALSE(c.trackers.pads[1].click_held);
  c.apply(key(DeviceKind::DeckGamepad, 289, 1));
  EXPECT_TRUE(c.trackers.pads[0].click_held);
}

TEST(DeviceEventMapping, AxesByKindAndCode) {
  struct Case {
    DeviceKind kind;
    std::uint16_t code;
    float v;
    // The whole state is compared and unnamed fields keep their defaults, so an axis that wrote a
    // second field would fail. Codes depend on the kind: 2 is lt on Gamepad but does nothing on
    // DeckGamepad, which uses 21. Motion values are limited to 16 bits and cut towards zero, so
    // 12.9 gives 12.
    PadState want;
  } cases[] = {
      {DeviceKind::Gamepad, 1, 0.8f, {.ly = -0.8f}},
      {DeviceKind::Gamepad, 3, 1.7f, {.rx = 1.7f}},  // stored unclamped
      {DeviceKind::Gamepad, 10, 0.4f, {.rt = 0.4f}},
      {DeviceKind::Gamepad, 16, -1.0f, {.buttons = pad_button::DpadLeft}},
      {DeviceKind::Gamepad, 17, 1.0f, {.buttons = pad_button::DpadDown}},
      {DeviceKind::DeckGamepad, 4, 0.5f, {.ry = -0.5f}},
      {DeviceKind::DeckGamepad, 21, 0.25f, {.lt = 0.25f}},
      {DeviceKind::DeckGamepad, 20, 0.75f, {.rt = 0.75f}},
      {DeviceKind::DeckGamepad, 2, 0.75f, {}},
      {DeviceKind::Motion, 0, 40000.0f, {.accel = {32767, 0, 0}}},
      {DeviceKind::Motion, 2, -40000.0f, {.accel = {0, 0, -32768}}},
      {DeviceKind::Motion, 4, 12.9f, {.gyro = {0, 12, 0}}},
      {DeviceKind::Motion, 5, -12.9f, {.gyro = {0, 0, -12}}},
      {DeviceKind::Touch, 0, 0.5f, {}},
  };
  for (const Case& c : cases) {
    Coord co;
    EXPECT_TRUE(co.apply(axis(c.kind, c.code, c.v)).empty());
    EXPECT_EQ(co.state, c.want) << static_cast<int>(c.kind) << " " << c.code;
  }
  // The hat rewrites both of its bits every time.
  Coord co;
  co.apply(axis(DeviceKind::Gamepad, 16, 1.0f));
  // Going from 1 to -1 with no 0 between must drop the first direction, or left and right would be
  // held together.
  co.apply(axis(DeviceKind::Gamepad, 16, -1.0f));
  EXPECT_EQ(co.state.buttons, pad_button::DpadLeft);
  co.apply(axis(DeviceKind::Gamepad, 16, 0.0f));
  EXPECT_EQ(co.state.buttons, 0u);
}

TEST(DeviceEventMapping, TrackpadSamplePostsItselfThenItsGesture) {
  Coord c;
  auto first = c.apply(DeviceEvent{DeviceEvent::TrackpadSample{1, true, 900, 0.0f, 0.0f}});
  EXPECT_EQ(first, (std::vector{InputEvent{InputEvent::Trackpad{1, 0.0f, 0.0f, 900, true, true}}}));
  // The first touch has nothing to be measured against and gives no gesture. Moving 0.4 to the
  // right gives the swipe at once, while the finger is still down.
  auto moved = c.apply(DeviceEvent{DeviceEvent::TrackpadSample{1, true, 900, 0.4f, 0.0f}});
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<InputEvent::Trackpad>(moved[0].v));
  auto g = std::get<InputEvent::Gesture>(moved[1].v).spec;
  EXPECT_EQ(g, (GestureSpec{GestureKind::Swipe, 1, GestureDir::Right, PadSide::Right, std::nullopt}));
  EXPECT_EQ(c.state, PadState{});
}
