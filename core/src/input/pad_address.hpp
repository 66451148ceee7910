#pragma once
// Where the controller stream goes: the computer's address text read for
// its host and port, and the daemon's pad id read as the packets' pad
// number.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vtl {

// The stream's host and port: the API port plus one (65535 stays), 47831
// without a port. None only for a "[" that is never closed; an empty host
// is returned as such (it never resolves).
struct StreamEndpoint {
  std::string host;
  std::uint16_t port = 47831;
  bool operator==(const StreamEndpoint&) const = default;
};
std::optional<StreamEndpoint> pad_stream_endpoint(std::string_view address);

// The pad id read as hexadecimal ("+" allowed in front, leading zeros too),
// at most 32 bits.
std::optional<std::uint32_t> pad_number(std::string_view id);

}  // namespace vtl
