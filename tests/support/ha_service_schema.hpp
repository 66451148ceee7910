#pragma once
// Home Assistant's own checks of a service call, as its fakes apply them:
// light.turn_on and light.toggle take at most one key of each group of
// exclusion (the colour descriptors, the brightness forms), and refuse the
// whole call otherwise; media_player.volume_set takes a volume_level from 0
// to 1; number.set_value and input_number.set_value take a value that
// coerces to a float; an entity named in the call must support the service
// by its supported_features.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vtl::test {

// Home Assistant's message when it refuses the call, or nothing when the
// call passes. `body` is the posted object: the target and the fields.
std::optional<std::string> ha_service_refusal(std::string_view domain, std::string_view service,
                                              const nlohmann::json& body);

// A value as the schemas' float coercion reads it: a JSON number, or a text
// that reads whole as one.
std::optional<double> ha_coerced_float(const nlohmann::json& value);

// Whether an entity with these supported_features takes the service: the
// services the cards send that Home Assistant registers with required
// features (any one of the feature sets, each in full). Services without
// such a rule are always taken. `domain` is the entity's own: the
// homeassistant domain's turn_on, turn_off and toggle call the entity's.
bool ha_entity_supports(std::string_view domain, std::string_view service, std::uint64_t features);

}  // namespace vtl::test
