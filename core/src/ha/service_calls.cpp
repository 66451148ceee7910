#include "ha/service_calls.hpp"

#include <algorithm>
#include <initializer_list>

#include "ha/entity.hpp"

namespace vtl {

namespace {

using Names = std::initializer_list<std::string_view>;

bool non_empty_string(const HaEntity& e, std::string_view key) {
  const nlohmann::json* v = ha_attribute(e, key);
  return v && v->is_string() && !v->get_ref<const std::string&>().empty();
}

}  // namespace

HaServiceCall new_ha_service_call(std::string_view entity_id, std::string_view service, nlohmann::json data) {
  return HaServiceCall{ha_entity_domain(entity_id), std::string(service),
                       nlohmann::json{{"entity_id", std::string(entity_id)}}, std::move(data)};
}

HaServiceCall new_ha_switch_call(std::string_view entity_id, bool on) {
  const HaDomain& d = ha_domain_of(entity_id);
  HaServiceCall call{"homeassistant", on ? "turn_on" : "turn_off",
                     nlohmann::json{{"entity_id", std::string(entity_id)}}, nullptr};
  if (d.switch_on) {
    call.domain = std::string(d.name);
    call.service = on ? d.switch_on : d.switch_off;
  }
  return call;
}

std::optional<std::string> ha_turn_on_service(std::string_view domain) {
  const char* service = ha_domain(domain).turn_on;
  return service ? std::optional<std::string>(service) : std::nullopt;
}

bool ha_service_allowed(std::string_view domain, std::string_view service) {
  const HaNames services = ha_domain(domain).services;
  return std::find(services.begin(), services.end(), service) != services.end();
}

bool ha_domain_is_controllable(std::string_view entity_id) { return ha_domain_of(entity_id).controllable; }

bool ha_entity_visible(const HaEntity& entity, bool show_all) {
  const std::string& state = entity.state;
  const HaListing listing = ha_domain_of(entity.entity_id).listing;
  switch (listing) {
    case HaListing::Always: return true;
    case HaListing::ActiveOrTitled: return ha_state_is_active(state) || ha_media_title(entity).has_value();
    case HaListing::UpdateAvailable: return show_all || state == "on";
    default: break;
  }
  if ((state == "unavailable" || state == "unknown") && !show_all) return false;
  switch (listing) {
    case HaListing::Shown: return true;
    case HaListing::AllOnly: return show_all;
    case HaListing::Measured:
      return non_empty_string(entity, "unit_of_measurement") || non_empty_string(entity, "device_class") ||
             ha_read_float(state).has_value();
    case HaListing::NotUpdateClass: {
      if (show_all) return true;
      const nlohmann::json* cls = ha_attribute(entity, "device_class");
      return !cls || *cls != "update";
    }
    default: return false;
  }
}

namespace {

// Home Assistant's light.turn_on (and toggle) refuses a whole call that
// holds two keys of one of these groups. Listed in the order a conflict
// keeps: earlier captures stored a temperature beside the rgb equivalent
// that Home Assistant fills in for a lamp in temperature mode.
const Names kLightColourKeys = {"color_temp_kelvin", "kelvin",     "color_temp", "hs_color", "xy_color",
                                "rgb_color",         "rgbw_color", "rgbww_color", "white",    "color_name"};
const Names kLightBrightnessKeys = {"brightness_pct", "brightness", "brightness_step_pct", "brightness_step"};

// The colour attribute a light in this mode reports as its own.
const char* colour_key_of_mode(std::string_view mode) {
  if (mode == "hs") return "hs_color";
  if (mode == "xy") return "xy_color";
  if (mode == "rgb") return "rgb_color";
  if (mode == "rgbw") return "rgbw_color";
  if (mode == "rgbww") return "rgbww_color";
  return nullptr;
}

const nlohmann::json* colour_attribute(const HaEntity& e, const char* key) {
  const nlohmann::json* v = ha_attribute(e, key);
  return v && v->is_array() && !v->empty() ? v : nullptr;
}

// The one colour field that brings the light back as it is: its mode's
// own (the other colour attributes are Home Assistant's equivalents of it),
// none for a mode without a colour. Without a mode: the temperature when
// reported, else the rgb colour.
void capture_colour(const HaEntity& e, nlohmann::json& data) {
  std::string_view m;
  if (const nlohmann::json* mode = ha_attribute(e, "color_mode"); mode && mode->is_string())
    m = mode->get_ref<const std::string&>();
  const bool known_mode = !m.empty() && m != "unknown";
  if (!known_mode || m == "color_temp") {
    if (auto k = ha_color_temp_kelvin(e)) {
      data["color_temp_kelvin"] = *k;
      return;
    }
    if (known_mode) return;
  } else if (const char* key = colour_key_of_mode(m)) {
    if (const nlohmann::json* own = colour_attribute(e, key)) {
      data[key] = *own;
      return;
    }
  } else {
    return;  // brightness, onoff, white: nothing but the brightness
  }
  if (auto rgb = ha_rgb_color(e)) data["rgb_color"] = {(*rgb)[0], (*rgb)[1], (*rgb)[2]};
}

void keep_first_of(nlohmann::json& data, Names group) {
  bool kept = false;
  for (std::string_view key : group) {
    auto it = data.find(std::string(key));
    if (it == data.end()) continue;
    if (kept) data.erase(it);
    kept = true;
  }
}

}  // namespace

std::vector<HaPresetAction> snapshot_active_lights(const std::vector<HaEntity>& entities) {
  std::vector<HaPresetAction> out;
  for (const HaEntity& e : entities) {
    if (ha_entity_domain(e.entity_id) != "light" || !ha_state_is_active(e.state)) continue;
    HaPresetAction action{e.entity_id, "turn_on", nlohmann::json::object()};
    if (auto pct = ha_brightness_pct(e)) action.data["brightness_pct"] = *pct;
    capture_colour(e, action.data);
    out.push_back(std::move(action));
  }
  return out;
}

nlohmann::json ha_light_fields_one_per_group(std::string_view service, nlohmann::json data) {
  if ((service != "turn_on" && service != "toggle") || !data.is_object()) return data;
  keep_first_of(data, kLightColourKeys);
  keep_first_of(data, kLightBrightnessKeys);
  return data;
}

std::vector<std::string> bind_ha_services(std::string_view domain) {
  const HaNames offered = ha_domain(domain).bind_offered;
  if (offered.empty()) return {"toggle", "turn_on", "turn_off"};
  return {offered.begin(), offered.end()};
}

}  // namespace vtl
