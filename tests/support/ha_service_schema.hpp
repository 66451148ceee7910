#pragma once
// Home Assistant's own check of a service call's body, as its fakes apply
// it: light.turn_on and light.toggle take at most one key of each group of
// exclusion (the colour descriptors, the brightness forms), and refuse the
// whole call otherwise; media_player.volume_set takes a volume_level from 0
// to 1.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vtl::test {

// Home Assistant's message when it refuses the call, or nothing when the
// call passes. `body` is the posted object: the target and the fields.
std::optional<std::string> ha_service_refusal(std::string_view domain, std::string_view service,
                                              const nlohmann::json& body);

}  // namespace vtl::test
