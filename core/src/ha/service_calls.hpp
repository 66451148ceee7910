#pragma once
// The write side of the Home Assistant model: the service-call record, its
// builders and what the domain table says of services. Building a call
// sends nothing.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/records.hpp"
#include "ha/domains.hpp"

namespace vtl {

struct HaServiceCall {
  std::string domain;
  std::string service;
  nlohmann::json target;  // {"entity_id": id}
  nlohmann::json data;    // the service's fields, or null
  bool operator==(const HaServiceCall&) const = default;
};

using HaRgb = std::array<std::uint8_t, 3>;

// What a control asked of its entity, in the control's own terms, shown on
// the card until fresh states report it (the expected state aside).
struct HaShownChange {
  std::optional<std::uint8_t> brightness;  // percent
  std::optional<std::uint32_t> kelvin;     // a colour temperature
  std::optional<HaRgb> rgb;                // a colour (a temperature's white preset is found for it)
  std::optional<double> level;             // a slider's value on its own scale
  bool operator==(const HaShownChange&) const = default;
};

// One element of the page's call queue.
struct QueuedHaCall {
  HaServiceCall call;
  std::string entity_id;
  std::optional<std::string> expect_state;  // what the entity should report afterwards
  HaShownChange shown;
  bool operator==(const QueuedHaCall&) const = default;
};

HaServiceCall new_ha_service_call(std::string_view entity_id, std::string_view service, nlohmann::json data);
// The call that switches the entity on or off; data null.
HaServiceCall new_ha_switch_call(std::string_view entity_id, bool on);

std::optional<std::string> ha_turn_on_service(std::string_view domain);
bool ha_service_allowed(std::string_view domain, std::string_view service);
bool ha_domain_is_controllable(std::string_view entity_id);
bool ha_entity_visible(const HaEntity& entity, bool show_all);
// "save the current light": one turn_on action per light that is on, with
// its brightness and the one colour field of its colour mode.
std::vector<HaPresetAction> snapshot_active_lights(const std::vector<HaEntity>& entities);
// A light's turn_on or toggle fields with at most one colour and one
// brightness key, as Home Assistant accepts them; other services' fields
// unchanged.
nlohmann::json ha_light_fields_one_per_group(std::string_view service, nlohmann::json data);
// What the bind action editor offers for a domain, in order.
std::vector<std::string> bind_ha_services(std::string_view domain);

}  // namespace vtl
