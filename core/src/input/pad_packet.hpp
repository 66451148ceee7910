#pragma once
// The 64-byte UDP datagram that carries the controller state to the
// computer's virtual gamepad.
#include <array>
#include <cstdint>
#include <string_view>

#include "input/input_messages.hpp"

namespace vtl {

inline constexpr std::size_t kPadPacketSize = 64;
using PadPacket = std::array<std::uint8_t, kPadPacketSize>;
using SecretDigest = std::array<std::uint8_t, 8>;

// The first 8 bytes of the SHA-256 digest of the secret.
SecretDigest secret_digest(std::string_view secret);
PadPacket build_pad_packet(const PadState& state, std::uint32_t pad, std::uint32_t seq, const SecretDigest& digest);

}  // namespace vtl
