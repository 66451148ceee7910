/*
 * Packs a controller state into a fixed 64-byte datagram, together with the pad number, sequence
 * number and secret digest. Numbers are written byte by byte, lowest first, so the layout does not
 * depend on the host's byte order. Bytes that are not assigned (5 to 7, 30, 31 and 52 to 63) stay
 * zero.
 */
#include "input/pad_packet.hpp"

#include <openssl/sha.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vtl {

namespace {

void put_u16(PadPacket& p, std::size_t at, std::uint16_t v) {
  p[at] = static_cast<std::uint8_t>(v);
  p[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put_u32(PadPacket& p, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// The fraction is cut off, so 0.5 gives 127.
std::uint8_t trigger_byte(float v) {
  if (v > 1.0f) return 255;
  if (!(v > 0.0f)) return 0;  // also NaN
  return static_cast<std::uint8_t>(v * 255.0f);
}
// Scaling by 32767 keeps both directions symmetric: -1 gives -32767, and -32768 is never produced.
std::int16_t stick(float v) {
  if (std::isnan(v)) return 0;
  return static_cast<std::int16_t>(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
}

}  // namespace

SecretDigest secret_digest(std::string_view secret) {
  unsigned char full[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), full);
  SecretDigest out;
  std::memcpy(out.data(), full, out.size());
  return out;
}

PadPacket build_pad_packet(const PadState& s, std::uint32_t pad, std::uint32_t seq, const SecretDigest& digest) {
  PadPacket p{};
  std::memcpy(p.data(), "VTLI", 4);
  p[4] = 1;
  put_u32(p, 8, pad);
  put_u32(p, 12, seq);
  std::copy(digest.begin(), digest.end(), p.begin() + 16);
  put_u32(p, 24, s.buttons);
  p[28] = trigger_byte(s.lt);
  p[29] = trigger_byte(s.rt);
  const std::int16_t sticks[4] = {stick(s.lx), stick(s.ly), stick(s.rx), stick(s.ry)};
  // The cast keeps the two's complement bits, so -1 is sent as FF FF.
  for (int i = 0; i < 4; ++i) put_u16(p, 32 + 2 * i, static_cast<std::uint16_t>(sticks[i]));
  for (int i = 0; i < 3; ++i) put_u16(p, 40 + 2 * i, static_cast<std::uint16_t>(s.gyro[i]));
  for (int i = 0; i < 3; ++i) put_u16(p, 46 + 2 * i, static_cast<std::uint16_t>(s.accel[i]));
  return p;
}

}  // namespace vtl
