#include "support/ha_service_schema.hpp"

#include <array>

namespace vtl::test {

namespace {

struct ExclusionGroup {
  const char* name;
  std::array<const char*, 10> keys;  // empty entries past the end
};

// As light.turn_on's schema declares them.
const std::array<ExclusionGroup, 2> kLightGroups = {{
    {"Color descriptors",
     {"color_name", "color_temp", "color_temp_kelvin", "kelvin", "hs_color", "rgb_color", "rgbw_color",
      "rgbww_color", "xy_color", "white"}},
    {"brightness", {"brightness", "brightness_pct", "brightness_step", "brightness_step_pct"}},
}};

}  // namespace

std::optional<std::string> ha_service_refusal(std::string_view domain, std::string_view service,
                                              const nlohmann::json& body) {
  if (domain == "media_player" && service == "volume_set") {
    const auto level = body.is_object() ? body.find("volume_level") : body.end();
    if (!body.is_object() || level == body.end() || !level->is_number())
      return "required key not provided @ data['volume_level']";
    if (level->get<double>() < 0) return "value must be at least 0 for dictionary value @ data['volume_level']";
    if (level->get<double>() > 1) return "value must be at most 1 for dictionary value @ data['volume_level']";
    return std::nullopt;
  }
  if (domain != "light" || (service != "turn_on" && service != "toggle") || !body.is_object()) return std::nullopt;
  for (const ExclusionGroup& group : kLightGroups) {
    int present = 0;
    for (const char* key : group.keys) present += key && body.contains(key);
    if (present > 1)
      return "two or more values in the same group of exclusion '" + std::string(group.name) + "' @ data[<" +
             group.name + ">]";
  }
  return std::nullopt;
}

}  // namespace vtl::test
