/*
 * Checks how one 64-byte HID state report is decoded and how a series of reports turns into device
 * events. Report patches fields into the idle report; its bytes go either to decode_deck_report,
 * which looks at one report alone, or through feed to handle_hid_read, which compares each report
 * with what the HidReportState remembers. Tests about changes or runs of odd reports must
 * therefore keep one state and feed it in order, while independent cases need a fresh one.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "input/hid_report.hpp"

using namespace vtl;

namespace {

// Reports are written as hex text, one field at a time from the report
// layout, so a wrong offset in the decoder cannot hide behind the fixture.
std::vector<std::uint8_t> from_hex(const std::string& hex) {
  std::vector<std::uint8_t> out;
  // The joined literals of kIdle have no space at the seams, as in "0000", and still give two
  // bytes because each step takes exactly two digits. A lone last digit is dropped: "01 0" yields
  // only 01.
  for (std::size_t i = 0; i + 1 < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

// The idle state report: id 1, zero, type 9, the rest zero.
const std::string kIdle =
    "01 00 09 00 00 00 00 00  00 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00  00 00 00 00 00 00 00 00";

// The setters return the object by reference, so calls chain and .b can be read at the end of the
// chain. Offsets are not checked: byte takes 0 to 63, and u16 and s16 take 0 to 62, as they write
// two bytes.
struct Report {
  std::vector<std::uint8_t> b = from_hex(kIdle);
  Report& byte(std::size_t at, std::uint8_t v) {
    b[at] = v;
    return *this;
  }
  // Low byte first: u16(44, 16384) stores 00 at 44 and 40 hex at 45.
  Report& u16(std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
    return *this;
  }
  Report& s16(std::size_t at, std::int16_t v) { return u16(at, static_cast<std::uint16_t>(v)); }
};

// The vector is new on each call, so its size counts the events of this one report, while s
// carries over to the next.
std::vector<DeviceEvent> feed(HidReportState& s, const std::vector<std::uint8_t>& bytes) {
  std::vector<DeviceEvent> out;
  handle_hid_read(s, bytes, "/dev/hidraw2", out);
  return out;
}

// A notice travels as a Key with code 0 and value -1, and its text sits in the device field. Other
// events are skipped.
std::vector<std::string> notices(const std::vector<DeviceEvent>& evs) {
  std::vector<std::string> out;
  for (const auto& e : evs)
    if (auto* k = std::get_if<DeviceEvent::Key>(&e.v); k && k->code == 0 && k->value == -1) out.push_back(k->device);
  return out;
}

}  // namespace

TEST(DeckReport, EachButtonBitGivesItsCode) {
  struct Case {
    std::size_t byte;
    int bit;
    std::uint16_t code;
  } cases[] = {
      {8, 0, 313}, {8, 1, 312}, {8, 2, 311}, {8, 3, 310}, {8, 4, 308}, {8, 5, 305}, {8, 6, 307}, {8, 7, 304},
      {9, 0, 544}, {9, 1, 547}, {9, 2, 546}, {9, 3, 545}, {9, 4, 314}, {9, 5, 316}, {9, 6, 315}, {9, 7, 706},
      {10, 0, 707}, {10, 1, 289}, {10, 2, 290}, {10, 6, 317}, {11, 2, 318}, {13, 1, 704}, {13, 2, 705}, {14, 2, 294},
  };
  for (const Case& c : cases) {
    auto r = decode_deck_report(Report().byte(c.byte, static_cast<std::uint8_t>(1 << c.bit)).b);
    ASSERT_TRUE(r);
    // The whole button array is compared, so a bit that also set a second button would fail. For
    // {8, 7, 304} byte 8 becomes 0x80 and only the entry with code 304 may be true.
    for (std::size_t i = 0; i < kDeckReportButtons; ++i)
      EXPECT_EQ(r->buttons[i], kDeckReportButtonCodes[i] == c.code) << "byte " << c.byte << " bit " << c.bit;
  }
  // Bits the report layout leaves unread press nothing.
  auto unread = decode_deck_report(Report().byte(10, 0xA0).byte(11, 0xFB).byte(12, 0xFF).byte(13, 0xF9).byte(14, 0xFB).byte(15, 0xFF).b);
  // The masks leave out the bits that mean something: 0xFB spares bit 2 of bytes 11 and 14, and
  // 0xF9 spares bits 1 and 2 of byte 13. Byte 10 gets only bits 5 and 7, since 3 and 4 are the
  // touch flags. A newly read bit must be taken out of its mask.
  ASSERT_TRUE(unread);
  for (bool b : unread->buttons) EXPECT_FALSE(b);
}

TEST(DeckReport, AxesScaledWithYUpTriggersCappedMotionRemapped) {
  auto idle = decode_deck_report(from_hex(kIdle));
  ASSERT_TRUE(idle);
  EXPECT_EQ(idle->axes, (std::array<float, 6>{}));
  EXPECT_FALSE(idle->left_touch || idle->right_touch);

  auto r = decode_deck_report(Report()
                                  .s16(48, 32767)    // lx
                                  .s16(50, -32768)   // ly: clamped to -1, then up is positive
                                  .s16(52, -32768)   // rx
                                  .s16(54, 32767)    // ry
                                  .u16(44, 16384)    // lt
                                  .u16(46, 65535)    // rt
                                  .s16(16, 16384).s16(18, 32767).s16(20, -32768).s16(22, -100)
                                  .s16(24, 1).s16(26, -32768).s16(28, 3)   // accel a0 a1 a2
                                  .s16(30, 4).s16(32, 5).s16(34, 6)        // gyro g0 g1 g2
                                  .u16(56, 700).u16(58, 65535)
                                  .byte(10, 0x18)
                                  .b);
  ASSERT_TRUE(r);
  EXPECT_FLOAT_EQ(r->axes[0], 1.0f);
  EXPECT_FLOAT_EQ(r->axes[1], 1.0f);
  EXPECT_FLOAT_EQ(r->axes[2], -1.0f);
  EXPECT_FLOAT_EQ(r->axes[3], -1.0f);
  // 16384 is about half of the 32767 full scale, hence the tolerance. 65535 is about twice full
  // scale and has to be capped at 1.
  EXPECT_NEAR(r->axes[4], 0.5f, 0.001f);
  EXPECT_FLOAT_EQ(r->axes[5], 1.0f);
  EXPECT_NEAR(r->left_x, 0.5f, 0.001f);
  // Raw pad y grows upwards and the decoded value downwards, so raw 32767 becomes -1 and raw -100
  // becomes 100 / 32767.
  EXPECT_FLOAT_EQ(r->left_y_down, -1.0f);
  EXPECT_FLOAT_EQ(r->right_x, -1.0f);
  EXPECT_NEAR(r->right_y_down, 100.0f / 32767.0f, 1e-6f);
  // Each triple (r0, r1, r2) comes out as (r0, r2, -r1): gyro 4, 5, 6 gives 4, 6, -5. Accel r1 is
  // -32768, whose negation does not fit 16 bits, and it stays -32768.
  EXPECT_EQ(r->motion, (std::array<std::int16_t, 6>{1, 3, -32768, 4, 6, -5}));
  EXPECT_TRUE(r->left_touch);
  EXPECT_TRUE(r->right_touch);
  EXPECT_EQ(r->left_pressure, 700);
  EXPECT_EQ(r->right_pressure, 65535);
}

TEST(DeckReport, OnlyA64ByteStateReportDecodes) {
  std::vector<std::uint8_t> short_one = from_hex(kIdle);
  short_one.pop_back();
  std::vector<std::uint8_t> long_one = from_hex(kIdle);
  long_one.push_back(0);
  // Apart from the empty one, each entry breaks a single condition: 63 bytes, 65 bytes, type 11
  // instead of 9, id 2 instead of 1, a nonzero second byte. The list holds copies, so it does not
  // depend on the Report temporaries.
  for (const auto& bytes : {short_one, long_one, Report().byte(2, 11).b, Report().byte(0, 2).b, Report().byte(1, 1).b,
                            std::vector<std::uint8_t>{}})
    EXPECT_FALSE(decode_deck_report(bytes)) << bytes.size();
}

TEST(HidReader, MessagesInOrderAndOnlyChanges) {
  HidReportState s;
  auto first = feed(s, Report().s16(48, 16384).s16(26, 7).byte(8, 0x80).b);
  // A new state counts as everything at rest, so only the three nonzero fields give events: two
  // trackpad samples, then the stick axis, the motion axis and the key.
  ASSERT_EQ(first.size(), 5u);
  EXPECT_EQ(first[0], (DeviceEvent{DeviceEvent::TrackpadSample{0, false, 0, 0, -0.0f}}));
  EXPECT_EQ(std::get<DeviceEvent::TrackpadSample>(first[1].v).side, 1);
  auto lx = std::get<DeviceEvent::Axis>(first[2].v);
  EXPECT_EQ(lx.kind, DeviceKind::DeckGamepad);
  EXPECT_EQ(lx.code, 0);
  EXPECT_EQ(first[3], (DeviceEvent{DeviceEvent::Axis{DeviceKind::Motion, 2, -7.0f}}));
  EXPECT_EQ(first[4], (DeviceEvent{DeviceEvent::Key{DeviceKind::DeckGamepad, 304, 1, "Steam Deck"}}));

  // Holding A with nothing else moving: just the two trackpad samples.
  EXPECT_EQ(feed(s, Report().s16(48, 16384).s16(26, 7).byte(8, 0x80).b).size(), 2u);
  auto released = feed(s, Report().s16(48, 16384).s16(26, 7).b);
  ASSERT_EQ(released.size(), 3u);
  EXPECT_EQ(released[2], (DeviceEvent{DeviceEvent::Key{DeviceKind::DeckGamepad, 304, 0, "Steam Deck"}}));
}

TEST(HidReader, StickNoiseBelowHalfAThousandthIsNotSent) {
  struct Case {
    float step;
    bool sent;
  } cases[] = {{0.0004f, false}, {0.0006f, true}};
  for (const Case& c : cases) {
    HidReportState s;
    feed(s, Report().s16(52, 10000).b);
    // The step is rounded to raw units: 0.0004 becomes 13 units (10013) and 0.0006 becomes 20
    // (10020), which lie on either side of the 0.0005 limit. A sent move adds one Axis to the two
    // trackpad samples.
    const auto moved = static_cast<std::int16_t>(10000 + c.step * 32767.0f + 0.5f);
    EXPECT_EQ(feed(s, Report().s16(52, moved).b).size(), c.sent ? 3u : 2u) << c.step;
  }
}

TEST(HidReader, OneNoticeFiftyReportsIntoARunOfOddOnes) {
  HidReportState s;
  auto odd = Report().byte(2, 11).byte(3, 0xab).b;
  std::vector<std::uint8_t> short_one = from_hex(kIdle);
  short_one.resize(63);
  std::vector<std::string> seen;
  for (int i = 0; i < 120; ++i) {
    // The first odd report differs from the other 119, so the notice text shows that the run's
    // first report is quoted and not its fiftieth. Both kinds of odd report count towards the same
    // run.
    auto out = feed(s, i == 0 ? odd : short_one);
    auto n = notices(out);
    EXPECT_EQ(out.size(), n.size()) << "an odd report sends nothing else";
    if (!n.empty()) {
      // i starts at 0, so 49 is the fiftieth report. The 70 odd ones after it stay silent.
      EXPECT_EQ(i, 49);
    }
    seen.insert(seen.end(), n.begin(), n.end());
  }
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "/dev/hidraw2: unexpected report 01 00 0b ab 00 00 00 00 00 00 00 00 00 00 00 00");

  // A good report ends the run; the next run is counted afresh and quotes its
  // own first report, cut to what it holds.
  feed(s, from_hex(kIdle));
  // 49 odd reports stay silent and the {0x07} below makes fifty. If the good report had not reset
  // the count, it would go on from 120 and no second notice would come.
  for (int i = 0; i < 49; ++i) EXPECT_TRUE(feed(s, std::vector<std::uint8_t>{0x05, 0x06}).empty());
  auto fiftieth = notices(feed(s, std::vector<std::uint8_t>{0x07}));
  ASSERT_EQ(fiftieth.size(), 1u);
  EXPECT_EQ(fiftieth[0], "/dev/hidraw2: unexpected report 05 06");
}
