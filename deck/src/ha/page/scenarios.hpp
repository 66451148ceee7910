#pragma once
// The scenarios: a new one captured from the lights that are on, running
// one (each action as the call its domain takes), and the editor's swaps,
// re-captures, deletions and renames applied and saved.
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "api/records.hpp"
#include "app/clock.hpp"
#include "ha/service_calls.hpp"

namespace vtl {

struct DeckApp;

struct HaScenarioRequests {
  bool capture = false;
  std::optional<std::size_t> run;
  std::optional<std::pair<std::size_t, std::size_t>> swap;
  std::optional<std::size_t> recapture;
  std::optional<std::size_t> remove;
  bool renamed = false;
  bool name_left = false;
};
HaPreset new_ha_preset(std::string_view name);
// The call an action of a scenario becomes: its service when the domain
// offers it, else the domain's turn-on service, else "turn_on"; the
// expected state follows turn_on / turn_off.
QueuedHaCall ha_scenario_call(const HaPresetAction& action);
void run_ha_scenario(DeckApp& app, const HaPreset& preset, Instant now);
void apply_ha_scenario_requests(DeckApp& app, std::vector<HaPreset> copy, const HaScenarioRequests& requests,
                                Instant now);

}  // namespace vtl
