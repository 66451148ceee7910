#include "link/active_computer.hpp"

namespace vtl {

bool is_computer_online(bool status_held, SteadyTime received_at, SteadyTime now) {
  if (!status_held) return false;
  if (now < received_at) return true;
  return now - received_at < std::chrono::milliseconds(3000);
}

bool daemon_restarted(std::uint64_t held_uptime_secs, std::uint64_t new_uptime_secs) {
  // new + 2 < held, written without the sum so it cannot wrap.
  return new_uptime_secs < held_uptime_secs && held_uptime_secs - new_uptime_secs > 2;
}

std::optional<std::size_t> cycled_index(std::size_t count, std::size_t current, std::int32_t step) {
  if (count < 2) return std::nullopt;
  const std::int64_t n = static_cast<std::int64_t>(count);
  std::int64_t next = (static_cast<std::int64_t>(current) + step) % n;
  if (next < 0) next += n;
  return static_cast<std::size_t>(next);
}

std::string daemon_link_address(const std::string& address, std::uint16_t port) {
  const bool ipv6_literal = address.find(':') != std::string::npos && !address.starts_with('[');
  std::string host = ipv6_literal ? "[" + address + "]" : address;
  return "http://" + host + ":" + std::to_string(port);
}

}  // namespace vtl
