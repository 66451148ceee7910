/*
 * Decides whether the fake server should take a service call. ha_service_refusal checks the body
 * and gives the message to send back, while ha_entity_supports checks an entity's feature flags
 * against a table; the server asks them in that order. A service with no rule here passes both.
 * ha_coerced_float reads a number the way set_value does, and the server uses it again to compare
 * the value with the entity's bounds. None of them keeps state between calls.
 */
#include "support/ha_service_schema.hpp"

#include <array>
#include <cstdlib>

namespace vtl::test {

namespace {

// Keys of which a body may hold at most one. The colour group fills all ten places, so an eleventh
// key needs a larger array.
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

// Each non-zero entry of any_of is a set of flags that must all be present, and one satisfied
// entry is enough. Flags joined with | are needed together; flags in separate entries are
// alternatives.
struct RequiredFeatures {
  const char* domain;
  const char* service;
  std::array<std::uint64_t, 2> any_of;  // zero entries past the end
};

// The feature flags of each domain's entity class.
constexpr std::uint64_t kOpen = 1, kClose = 2, kSetPosition = 4, kStop = 8;
// Flag values are reused between domains (1 is open for a cover but speed for a fan), so a feature
// number means something only with its domain.
constexpr std::uint64_t kFanSetSpeed = 1;
constexpr std::uint64_t kMediaPause = 1, kMediaVolumeSet = 4, kMediaPrevious = 16, kMediaNext = 32,
                        kMediaTurnOn = 128, kMediaTurnOff = 256, kMediaVolumeStep = 1024, kMediaStop = 4096,
                        kMediaPlay = 16384;
constexpr std::uint64_t kVacuumPause = 4, kVacuumStop = 8, kVacuumReturnHome = 16, kVacuumStart = 8192;
constexpr std::uint64_t kUpdateInstall = 1;

// At most one row per domain and service: the lookup stops at the first match, so a second row for
// the same pair would never be read. Alternatives go into any_of.
const RequiredFeatures kRequired[] = {
    {"cover", "open_cover", {kOpen}},
    {"cover", "close_cover", {kClose}},
    {"cover", "stop_cover", {kStop}},
    {"cover", "set_cover_position", {kSetPosition}},
    {"cover", "toggle", {kOpen | kClose}},
    {"valve", "open_valve", {kOpen}},
    {"valve", "close_valve", {kClose}},
    {"valve", "stop_valve", {kStop}},
    {"lock", "open", {kOpen}},
    {"fan", "set_percentage", {kFanSetSpeed}},
    {"fan", "increase_speed", {kFanSetSpeed}},
    {"fan", "decrease_speed", {kFanSetSpeed}},
    {"media_player", "turn_on", {kMediaTurnOn}},
    {"media_player", "turn_off", {kMediaTurnOff}},
    {"media_player", "toggle", {kMediaTurnOn | kMediaTurnOff}},
    {"media_player", "media_play", {kMediaPlay}},
    {"media_player", "media_pause", {kMediaPause}},
    {"media_player", "media_play_pause", {kMediaPlay | kMediaPause}},
    {"media_player", "media_stop", {kMediaStop}},
    {"media_player", "media_next_track", {kMediaNext}},
    {"media_player", "media_previous_track", {kMediaPrevious}},
    {"media_player", "volume_set", {kMediaVolumeSet}},
    {"media_player", "volume_up", {kMediaVolumeSet, kMediaVolumeStep}},
    {"media_player", "volume_down", {kMediaVolumeSet, kMediaVolumeStep}},
    {"vacuum", "start", {kVacuumStart}},
    {"vacuum", "pause", {kVacuumPause}},
    {"vacuum", "stop", {kVacuumStop}},
    {"vacuum", "return_to_base", {kVacuumReturnHome}},
    {"update", "install", {kUpdateInstall}},
};

}  // namespace

// A JSON true or false is not a number here and gives none, as null, a list or an object does.
std::optional<double> ha_coerced_float(const nlohmann::json& value) {
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The whole text must be read: "21.5" gives 21.5, "21.5 C" gives none. Empty text needs its own
  // test, because there strtod stops at the start, which is also the end.
  if (text.empty() || end != text.c_str() + text.size()) return std::nullopt;
  return v;
}

bool ha_entity_supports(std::string_view domain, std::string_view service, std::uint64_t features) {
  for (const RequiredFeatures& rule : kRequired) {
    if (domain != rule.domain || service != rule.service) continue;
    // Zero entries are skipped, since no flags at all would match every entity. A cover with
    // features 1 fails toggle, as 1 & 3 is 1 and not 3; a player with 1024 passes volume_up
    // through the second entry.
    for (std::uint64_t set : rule.any_of)
      if (set && (features & set) == set) return true;
    return false;
  }
  return true;
}

std::optional<std::string> ha_service_refusal(std::string_view domain, std::string_view service,
                                              const nlohmann::json& body) {
  if (domain == "media_player" && service == "volume_set") {
    const auto level = body.is_object() ? body.find("volume_level") : body.end();
    // The object test comes first so that `level` is not read when the body is a list, a plain
    // value or text that failed to parse.
    if (!body.is_object() || level == body.end() || !level->is_number())
      return "required key not provided @ data['volume_level']";
    // Both bounds are inclusive: 0 and 1 pass, 1.01 is refused.
    if (level->get<double>() < 0) return "value must be at least 0 for dictionary value @ data['volume_level']";
    if (level->get<double>() > 1) return "value must be at most 1 for dictionary value @ data['volume_level']";
    return std::nullopt;
  }
  if ((domain == "number" || domain == "input_number") && service == "set_value") {
    // The value is coerced to a float: a number or a text that reads as one.
    const auto value = body.is_object() ? body.find("value") : body.end();
    if (!body.is_object() || value == body.end()) return "required key not provided @ data['value']";
    if (!ha_coerced_float(*value)) return "expected float for dictionary value @ data['value']";
    return std::nullopt;
  }
  // Other light services pass unchecked, as does a light body that is not an object.
  if (domain != "light" || (service != "turn_on" && service != "toggle") || !body.is_object()) return std::nullopt;
  for (const ExclusionGroup& group : kLightGroups) {
    int present = 0;
    // The null entries past a group's end add nothing. Only a key's presence counts, not its
    // value: brightness with brightness_pct makes 2 and is refused, while brightness with
    // color_temp makes 1 in each group and passes.
    for (const char* key : group.keys) present += key && body.contains(key);
    if (present > 1)
      return "two or more values in the same group of exclusion '" + std::string(group.name) + "' @ data[<" +
             group.name + ">]";
  }
  return std::nullopt;
}

}  // namespace vtl::test
