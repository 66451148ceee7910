#pragma once
// The servers panel's requests: choose a source (the computer or an own
// server), edit one, delete one; applied after the card.
#include <optional>
#include <string>

#include "app/clock.hpp"

namespace vtl {

struct DeckApp;
struct HaState;

// What the rows asked for in one frame.
struct HaServerRequests {
  std::optional<std::string> choose;  // "" is the computer
  std::optional<std::string> change;
  std::optional<std::string> remove;
};
void apply_ha_server_requests(DeckApp& app, const HaServerRequests& requests, Instant now);

// "add a server": an empty form for a new server.
void open_new_ha_server_form(HaState& ha);

}  // namespace vtl
