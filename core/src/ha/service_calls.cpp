#include "ha/service_calls.hpp"

#include <algorithm>
#include <charconv>
#include <initializer_list>

#include "ha/entity.hpp"

namespace vtl {

namespace {

using Names = std::initializer_list<std::string_view>;

bool among(std::string_view s, Names names) {
  return std::find(names.begin(), names.end(), s) != names.end();
}

struct DomainServices {
  Names domains;
  Names services;
};

// Which services the page accepts per domain.
const DomainServices kAllowed[] = {
    {{"light", "switch", "siren", "script", "humidifier", "input_boolean", "homeassistant"},
     {"turn_on", "turn_off", "toggle"}},
    {{"fan"}, {"turn_on", "turn_off", "toggle", "set_percentage", "increase_speed", "decrease_speed"}},
    {{"automation"}, {"trigger", "turn_on", "turn_off", "toggle"}},
    {{"lock"}, {"lock", "unlock", "open"}},
    {{"cover"}, {"open_cover", "close_cover", "stop_cover", "toggle", "set_cover_position", "step"}},
    {{"valve"}, {"open_valve", "close_valve", "stop_valve"}},
    {{"scene"}, {"turn_on"}},
    {{"button"}, {"press"}},
    {{"number", "input_number"}, {"set_value"}},
    {{"select", "input_select"}, {"select_option"}},
    {{"vacuum"}, {"start", "stop", "return_to_base", "pause"}},
    {{"update"}, {"install"}},
    {{"climate"}, {"set_temperature", "set_hvac_mode", "set_fan_mode", "turn_on", "turn_off"}},
    {{"water_heater"}, {"turn_on", "turn_off", "set_temperature"}},
    {{"media_player"},
     {"media_play", "media_pause", "media_play_pause", "media_next_track", "media_previous_track", "media_stop",
      "volume_set", "volume_up", "volume_down"}},
};

// What the bind action editor offers; every other domain gets the generic trio.
const DomainServices kBindOffered[] = {
    {{"lock"}, {"lock", "unlock", "open"}},
    {{"scene"}, {"turn_on", "apply"}},
    {{"cover"}, {"open_cover", "close_cover", "stop_cover", "toggle", "set_position", "step"}},
    {{"valve", "humidifier", "water_heater"}, {"turn_on", "turn_off", "toggle"}},
    {{"script"}, {"turn_on", "turn_off", "reload"}},
    {{"vacuum"}, {"start", "stop", "pause", "return_to_base", "locate"}},
    {{"button"}, {"press"}},
    {{"number", "input_number"}, {"set_value"}},
    {{"select", "input_select"}, {"select_option", "select_next", "select_previous"}},
    {{"notify"}, {"send_message"}},
    {{"climate"}, {"turn_on", "turn_off", "set_temperature", "set_hvac_mode", "set_fan_mode"}},
    {{"media_player"},
     {"media_play_pause", "media_play", "media_pause", "media_next_track", "media_previous_track", "volume_up",
      "volume_down", "volume_set", "volume_mute", "turn_on", "turn_off"}},
};

const Names kControllable = {"fan",    "lock",   "light",  "cover",      "valve",        "siren",
                             "scene",  "switch", "number", "select",     "vacuum",       "update",
                             "script", "button", "climate", "humidifier", "automation",  "input_number",
                             "input_select", "media_player", "water_heater", "input_boolean"};

bool reads_as_float(std::string_view s) {
  if (s.starts_with('+') && !s.substr(1).starts_with('-')) s.remove_prefix(1);
  if (s.empty()) return false;
  double x = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), x);
  return ec == std::errc() && end == s.data() + s.size();
}

bool non_empty_string(const nlohmann::json& attrs, const char* key) {
  if (!attrs.is_object()) return false;
  auto it = attrs.find(key);
  return it != attrs.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

}  // namespace

HaServiceCall new_ha_service_call(std::string_view entity_id, std::string_view service, nlohmann::json data) {
  return HaServiceCall{ha_entity_domain(entity_id), std::string(service),
                       nlohmann::json{{"entity_id", std::string(entity_id)}}, std::move(data)};
}

HaServiceCall new_ha_switch_call(std::string_view entity_id, bool on) {
  const std::string domain = ha_entity_domain(entity_id);
  HaServiceCall call{"homeassistant", on ? "turn_on" : "turn_off",
                     nlohmann::json{{"entity_id", std::string(entity_id)}}, nullptr};
  if (domain == "script" || domain == "scene") {
    call.domain = domain;
    call.service = "turn_on";
  } else if (domain == "button") {
    call.domain = "button";
    call.service = "press";
  } else if (domain == "automation") {
    call.domain = "automation";
    call.service = on ? "trigger" : "turn_off";
  }
  return call;
}

std::optional<std::string> ha_turn_on_service(std::string_view domain) {
  if (among(domain, {"light", "switch", "fan", "input_boolean", "automation", "script", "scene", "siren",
                     "humidifier", "homeassistant"}))
    return "turn_on";
  if (domain == "lock") return "unlock";
  return std::nullopt;
}

bool ha_service_allowed(std::string_view domain, std::string_view service) {
  for (const DomainServices& row : kAllowed)
    if (among(domain, row.domains)) return among(service, row.services);
  return false;
}

bool ha_domain_is_controllable(std::string_view entity_id) {
  return among(entity_id.substr(0, entity_id.find('.')), kControllable);
}

bool ha_entity_visible(const HaEntity& entity, bool show_all) {
  const std::string_view domain = std::string_view(entity.entity_id).substr(0, entity.entity_id.find('.'));
  const std::string& state = entity.state;
  if (among(domain, kControllable)) {
    if (domain == "media_player") {
      if (ha_state_is_active(state)) return true;
      if (!entity.attributes.is_object()) return false;
      const auto title = entity.attributes.find("media_title");
      return title != entity.attributes.end() && title->is_string();
    }
    if (domain == "update") return show_all || state == "on";
    return true;
  }
  if (state == "unavailable" || state == "unknown") {
    if (!show_all) return false;
  }
  if (among(domain, {"image", "person", "weather"})) return true;
  if (domain == "event") return show_all;
  if (domain == "sensor")
    return non_empty_string(entity.attributes, "unit_of_measurement") ||
           non_empty_string(entity.attributes, "device_class") || reads_as_float(state);
  if (domain == "binary_sensor") {
    if (show_all || !entity.attributes.is_object()) return true;
    const auto cls = entity.attributes.find("device_class");
    return cls == entity.attributes.end() || *cls != "update";
  }
  return false;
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
  if (!e.attributes.is_object()) return nullptr;
  auto it = e.attributes.find(key);
  return it != e.attributes.end() && it->is_array() && !it->empty() ? &*it : nullptr;
}

// The one colour field that brings the light back as it is: its mode's
// own (the other colour attributes are Home Assistant's equivalents of it),
// none for a mode without a colour. Without a mode: the temperature when
// reported, else the rgb colour.
void capture_colour(const HaEntity& e, nlohmann::json& data) {
  std::string_view m;
  if (e.attributes.is_object())
    if (auto it = e.attributes.find("color_mode"); it != e.attributes.end() && it->is_string())
      m = it->get_ref<const std::string&>();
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
    if (e.entity_id.substr(0, e.entity_id.find('.')) != "light" || !ha_state_is_active(e.state)) continue;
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
  for (const DomainServices& row : kBindOffered)
    if (among(domain, row.domains)) return {row.services.begin(), row.services.end()};
  return {"toggle", "turn_on", "turn_off"};
}

}  // namespace vtl
