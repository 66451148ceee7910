#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/records.hpp"
#include "app/clock.hpp"
#include "config/deck_config.hpp"
#include "discovery/discovery_response.hpp"
#include "link/power.hpp"

namespace vtl {

// The active computer, pairing and discovery.
struct LinkState {
  std::optional<DaemonStatus> computer_status;
  // Moves on whenever computer_status is replaced or dropped, so that what
  // is derived from it (the favourites' view) knows when to follow.
  std::uint64_t status_revision = 0;
  std::string status_error;
  bool status_in_flight = false;
  Instant status_requested_at;
  Instant status_received_at;
  // Bumped whenever the active computer changes; results of jobs started
  // for an earlier generation are not applied.
  std::uint64_t generation = 1;
  std::uint64_t status_seq = 0;          // last status job started
  std::uint64_t status_seq_applied = 0;  // last status reply applied
  bool pad_live = false;  // the gamepad stream is on
  std::string pair_message;
  std::string pair_address;
  std::string pair_name;  // starts as the deck's name
  std::string pair_password;
  bool pair_show_password = false;
  std::vector<DiscoveryResponse> found_computers;
  bool pair_in_flight = false;
  bool scan_in_flight = false;
  bool pair_form_open = false;
  // Waits for "yes, do it" or "cancel"; outlives the control page.
  std::optional<PowerAction> pending_power_action;
};

}  // namespace vtl
