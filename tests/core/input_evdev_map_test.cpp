/*
 * Checks how raw evdev events become DeviceEvent values, first through the two scaling functions
 * and then through EvdevMapper for each device kind. Some events give output at once, while slot
 * changes and Deck trackpad positions are stored in the mapper and appear in later output. The
 * tests pass one event at a time through map_one, so a mapper reused within a test carries its
 * state from step to step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "input/evdev_map.hpp"

using namespace vtl;

namespace {
// These are the Linux event types EV_SYN, EV_KEY and EV_ABS.
constexpr std::uint16_t kSyn = 0, kKey = 1, kAbs = 3;

std::vector<DeviceEvent> map_one(EvdevMapper& m, std::uint16_t type, std::uint16_t code, std::int32_t v) {
  std::vector<DeviceEvent> out;
  m.map(type, code, v, out);
  return out;
}
DeviceEvent axis(DeviceKind k, std::uint16_t code, float v) { return DeviceEvent{DeviceEvent::Axis{k, code, v}}; }
}  // namespace

// Centred maps the range to -1..1 and unit maps it to 0..1. For 128 in 0..255 the middle is 127.5,
// so centred is 0.5 / 127.5 and unit is 128 / 255. Equal ends give 0 for both, but ends that
// differ only as integers still count as a range. With no range, centred divides by 32767 and
// clamps, while unit passes the raw value on.
TEST(EvdevScaling, CentredAndUnitOverTheKernelsRange) {
  const AxisRanges ranges{{0, {0, 255}}, {1, {-32768, 32767}}, {2, {0, 1023}}, {5, {7, 7}},
                          {6, {16777216, 16777217}}};
  struct Case {
    std::uint16_t code;
    std::int32_t v;
    float centred, unit;
  } cases[] = {
      {0, 128, 0.5f / 127.5f, 128.0f / 255.0f},
      {0, 0, -1.0f, 0.0f},
      {0, 255, 1.0f, 1.0f},
      {0, 400, 1.0f, 400.0f / 255.0f},  // centred is clamped, unit is not
      {1, 32767, 1.0f, 1.0f},
      {1, 0, 0.5f / 32767.5f, 32768.0f / 65535.0f},
      {2, 1023, 1.0f, 1.0f},
      {5, 9, 0.0f, 0.0f},                // an empty range
      {6, 16777216, -1.0f, 0.0f},        // ends that round to the same float
      {9, 255, 255.0f / 32767.0f, 255.0f},  // no range known
      {9, -40000, -1.0f, -40000.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(scale_centred(ranges, c.code, c.v), c.centred) << c.code << " " << c.v;
    EXPECT_FLOAT_EQ(scale_unit(ranges, c.code, c.v), c.unit) << c.code << " " << c.v;
  }
  EXPECT_GT(scale_centred(ranges, 1, 0), 0.0f) << "the middle of an even range is not 0";
}

// The kind decides what a code does: 16 is sent at once for a gamepad but held back for the Deck.
// Gamepad code 0 is centred, so 50 in -100..100 gives 0.5, and code 2 is a unit value, so 50 of
// 200 gives 0.25. Touch code 1 has no range here, so its 7 comes out as 7.0.
TEST(EvdevMapping, AbsoluteAxesByKind) {
  const AxisRanges r{{0, {-100, 100}}, {2, {0, 200}}, {53, {0, 1000}}, {54, {0, 500}}};
  struct Case {
    DeviceKind kind;
    std::uint16_t code;
    std::int32_t v;
    std::vector<DeviceEvent> sent;
  } cases[] = {
      {DeviceKind::Gamepad, 0, 50, {axis(DeviceKind::Gamepad, 0, 0.5f)}},
      {DeviceKind::Gamepad, 2, 50, {axis(DeviceKind::Gamepad, 2, 0.25f)}},
      {DeviceKind::Gamepad, 16, -1, {axis(DeviceKind::Gamepad, 16, -1.0f)}},
      {DeviceKind::Gamepad, 20, 5, {}},
      {DeviceKind::DeckGamepad, 21, 100, {axis(DeviceKind::DeckGamepad, 21, 100.0f)}},
      {DeviceKind::DeckGamepad, 16, 100, {}},  // trackpads wait for the report's end
      {DeviceKind::Motion, 40, -12, {axis(DeviceKind::Motion, 40, -12.0f)}},
      {DeviceKind::Touch, 53, 250, {DeviceEvent{DeviceEvent::TouchPoint{0, 0.25f, {}, {}}}}},
      {DeviceKind::Touch, 57, -1, {DeviceEvent{DeviceEvent::TouchPoint{0, {}, {}, -1}}}},
      {DeviceKind::Touch, 1, 7, {DeviceEvent{DeviceEvent::TouchPoint{0, {}, 7.0f, {}}}}},
      {DeviceKind::Keys, 0, 5, {}},
  };
  for (const Case& c : cases) {
    EvdevMapper m(c.kind, "pad", r);
    EXPECT_EQ(map_one(m, kAbs, c.code, c.v), c.sent) << static_cast<int>(c.kind) << " " << c.code;
  }
}

// Code 47 sets the slot for later points and sends nothing itself. Slot 12 is held to 9 and -3 is
// raised to 0.
TEST(EvdevMapping, TouchSlotIsClampedAndCarriedOnPoints) {
  EvdevMapper m(DeviceKind::Touch, "screen", {{54, {0, 800}}});
  EXPECT_TRUE(map_one(m, kAbs, 47, 12).empty());
  EXPECT_EQ(map_one(m, kAbs, 54, 400), (std::vector{DeviceEvent{DeviceEvent::TouchPoint{9, {}, 0.5f, {}}}}));
  map_one(m, kAbs, 47, -3);
  EXPECT_EQ(map_one(m, kAbs, 57, 8), (std::vector{DeviceEvent{DeviceEvent::TouchPoint{0, {}, {}, 8}}}));
}

TEST(EvdevMapping, KeysAndTouchContact) {
  EvdevMapper touch(DeviceKind::Touch, "screen", {});
  EXPECT_EQ(map_one(touch, kKey, 330, 1), (std::vector{DeviceEvent{DeviceEvent::TouchContact{true}}}));
  EXPECT_EQ(map_one(touch, kKey, 330, 0), (std::vector{DeviceEvent{DeviceEvent::TouchContact{false}}}));
  EXPECT_EQ(map_one(touch, kKey, 272, 1),
            (std::vector{DeviceEvent{DeviceEvent::Key{DeviceKind::Touch, 272, 1, "screen"}}}));
  EvdevMapper keys(DeviceKind::Keys, "kbd", {});
  // The same code 330 is a plain key on this kind. Value 2, which evdev uses for key repeat, is
  // passed on unchanged.
  EXPECT_EQ(map_one(keys, kKey, 330, 2), (std::vector{DeviceEvent{DeviceEvent::Key{DeviceKind::Keys, 330, 2, "kbd"}}}));
  EXPECT_TRUE(map_one(keys, 4, 4, 30).empty()) << "other event types are ignored";
}

// Codes 18 and 19 fill the second sample and 17 the vertical place of the first. Horizontal 50 in
// -100..100 gives 0.5. Vertical values change sign, so 17 at its low end, -100, becomes 1.0 in
// y_down.
TEST(EvdevMapping, DeckTrackpadsGoOutAsTwoSamplesAtEveryReport) {
  EvdevMapper m(DeviceKind::DeckGamepad, "Steam Deck", {{16, {-32768, 32767}}, {17, {-100, 100}}, {18, {-100, 100}}});
  map_one(m, kAbs, 18, 50);
  map_one(m, kAbs, 19, 100);  // no range known: v / 32767, negated
  auto first = map_one(m, kSyn, 0, 0);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0], (DeviceEvent{DeviceEvent::TrackpadSample{0, false, 0, 0.0f, 0.0f}}));
  EXPECT_EQ(first[1], (DeviceEvent{DeviceEvent::TrackpadSample{1, false, 0, 0.5f, -100.0f / 32767.0f}}));
  map_one(m, kAbs, 17, -100);
  auto second = map_one(m, kSyn, 0, 0);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(std::get<DeviceEvent::TrackpadSample>(second[0].v).y_down, 1.0f);
  EXPECT_EQ(second[1], first[1]) << "the right pad repeats its last place";
  EXPECT_TRUE(map_one(m, kSyn, 3, 0).empty()) << "only SYN_REPORT";
  EvdevMapper pad(DeviceKind::Gamepad, "pad", {});
  EXPECT_TRUE(map_one(pad, kSyn, 0, 0).empty());
}
