#pragma once
// Small rules about the active computer that do not need the application
// state: when it counts as online, when its daemon restarted, and which
// computer a swipe switches to.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace vtl {

using SteadyTime = std::chrono::steady_clock::time_point;

// Online while a status is held and the last good reply is under 3 s old.
// A clock that went backwards counts as fresh.
bool is_computer_online(bool status_held, SteadyTime received_at, SteadyTime now);

// The daemon restarted when its uptime fell by more than 2 s.
bool daemon_restarted(std::uint64_t held_uptime_secs, std::uint64_t new_uptime_secs);

// Position reached from `current` by `step` places in a list of `count`,
// wrapping (non-negative remainder); none with fewer than two entries.
std::optional<std::size_t> cycled_index(std::size_t count, std::size_t current, std::int32_t step);

// "http://{address}:{port}" with an IPv6 literal put in brackets, so the
// port cannot be read as part of the address.
std::string daemon_link_address(const std::string& address, std::uint16_t port);

}  // namespace vtl
