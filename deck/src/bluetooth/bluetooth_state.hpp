#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "api/records.hpp"
#include "app/clock.hpp"

namespace vtl {

struct BluetoothState {
  std::optional<BluetoothStatus> status;
  std::string message;
  std::optional<Instant> action_at;  // a running Bluetooth action
  bool in_flight = false;
  std::optional<Instant> requested_at;
  std::uint64_t seq_shown = 0;
};

}  // namespace vtl
