#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "api/records.hpp"
#include "app/clock.hpp"

namespace vtl {

// An action sent to the computer and not finished yet; the address is
// empty for the adapter's actions.
struct BluetoothPending {
  std::string action;
  std::string address;
  bool operator==(const BluetoothPending&) const = default;
};

// The computer's Bluetooth. Kept when another computer is chosen: the old
// list stays on the page until the new computer's status arrives.
struct BluetoothState {
  std::optional<BluetoothStatus> status;
  std::string error;
  bool in_flight = false;
  std::optional<Instant> requested_at;  // the last status request or action result
  std::optional<BluetoothPending> pending;
  std::optional<Instant> pending_since;
  std::uint64_t seen_action_seq = 0;  // outcomes up to this one are accounted for
  std::optional<std::string> confirm_remove;  // the device whose removal is asked about
};

}  // namespace vtl
