/*
 * Pins the 64-byte pad packet: one test compares whole packets as hex, the other reads the trigger
 * at byte 28 and the stick at byte 32 to check scaling.
 */
#include <gtest/gtest.h>

#include <string>

#include "input/pad_packet.hpp"

using namespace vtl;

namespace {
std::string hex(const PadPacket& p) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::uint8_t b : p) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}
}  // namespace

TEST(PadPacket, GoldenBytes) {
  PadState s;
  s.buttons = pad_button::A | pad_button::DpadRight;
  // 0.5 * 255 is 127.5 and is cut to 7f; 1.5 is capped at 1 and gives ff.
  s.lt = 0.5f;
  s.rt = 1.5f;
  s.lx = 1.0f;
  s.ly = -1.0f;
  s.rx = 0.5f;
  s.ry = -2.0f;
  // Gyro precedes accel in the packet, low byte first: 300 is 2c01.
  s.gyro = {1, -2, 300};
  s.accel = {-32768, 32767, 0};
  // SHA-256("abc") begins ba7816bf8f01cfea.
  EXPECT_EQ(hex(build_pad_packet(s, 0x01020304, 7, secret_digest("abc"))),
            "56544c4901000000" "04030201" "07000000" "ba7816bf8f01cfea" "01400000" "7fff0000"
            "ff7f" "0180" "ff3f" "0180" "0100" "feff" "2c01" "0080" "ff7f" "0000"
            "000000000000000000000000");
  // SHA-256("") begins e3b0c44298fc1c14; an idle state is all zero.
  EXPECT_EQ(hex(build_pad_packet(PadState{}, 0, 0xFFFFFFFF, secret_digest(""))),
            "56544c4901000000" "00000000" "ffffffff" "e3b0c44298fc1c14" + std::string(80, '0'));
}

TEST(PadPacket, TriggersAndSticksScaledAndTruncated) {
  struct Case {
    float v;
    std::uint8_t trigger;
    std::int16_t stick;
  } cases[] = {{1.5f, 255, 32767}, {-0.2f, 0, -6553}, {0.5f, 127, 16383}, {1.0f, 255, 32767},
               {-1.0f, 0, -32767}, {-2.0f, 0, -32767}, {0.0f, 0, 0}};
  for (const Case& c : cases) {
    PadState s;
    s.lt = c.v;
    s.lx = c.v;
    const PadPacket p = build_pad_packet(s, 0, 1, {});
    EXPECT_EQ(p[28], c.trigger) << c.v;
    // The cast restores the sign: bytes 01 80 join to 32769, which becomes -32767. That is the
    // lowest stick value, since -2.0 is limited to -1.0 first.
    EXPECT_EQ(static_cast<std::int16_t>(p[32] | (p[33] << 8)), c.stick) << c.v;
  }
}
