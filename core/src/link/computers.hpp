#pragma once
// The paired computers of the settings: finding the active one, storing a
// pairing result, forgetting, and choosing the computer a bind names.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/deck_config.hpp"

namespace vtl {

// The paired computer with exactly this id, or null.
const HostConfig* find_computer(const DeckConfig& config, std::string_view id);
HostConfig* find_computer(DeckConfig& config, std::string_view id);

// The computer named by `active_host`, or null.
const HostConfig* active_computer(const DeckConfig& config);
HostConfig* active_computer(DeckConfig& config);

// A new pairing: id, name and token from the daemon, the typed address
// normalised by the caller.
HostConfig paired_computer(std::string id, std::string name, std::string url, std::string token,
                           std::uint64_t seen_ms);

// Replaces the computer with the same id in place, keeping its pad, or
// appends it. Returns the stored entry's position.
std::size_t store_paired_computer(DeckConfig& config, HostConfig host);

// Removes every computer with this id; the first remaining one becomes
// active, none when the list is empty.
void forget_computer(DeckConfig& config, std::string_view id);

// The id `step` places after the active computer (position 0 when none is
// active), wrapping; none with fewer than two computers.
std::optional<std::string> cycled_computer_id(const DeckConfig& config, std::int32_t step);

// A bind's computer: the first whose id equals `host` or whose name equals
// it without regard to ASCII case (`host` not trimmed, ignored when
// blank); else the active computer; else null.
const HostConfig* computer_for_bind(const DeckConfig& config, const std::optional<std::string>& host);

// "Xbox 360", "DualShock 4", "DualSense" or "Switch 2 Pro".
const char* pad_kind_label(PadKind kind);

}  // namespace vtl
