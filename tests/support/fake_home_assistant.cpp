#include "support/fake_home_assistant.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "support/ha_service_schema.hpp"

namespace vtl::test {

namespace {

// The entity ids of a call's target, whether one or a list.
std::vector<std::string> target_ids(const nlohmann::json& body) {
  std::vector<std::string> ids;
  if (!body.is_object() || !body.contains("entity_id")) return ids;
  const nlohmann::json& target = body["entity_id"];
  if (target.is_string()) ids.push_back(target.get<std::string>());
  if (target.is_array())
    for (const nlohmann::json& id : target)
      if (id.is_string()) ids.push_back(id.get<std::string>());
  return ids;
}

// Whether a select_option call names one of the entity's options (an
// entity it does not hold passes: the server ignores those).
bool option_offered(const std::string& states, const nlohmann::json& body) {
  const nlohmann::json list = nlohmann::json::parse(states, nullptr, false);
  if (!body.is_object() || !list.is_array()) return true;
  const auto id = body.find("entity_id");
  const auto option = body.find("option");
  for (const nlohmann::json& e : list) {
    if (!e.is_object() || id == body.end() || e.value("entity_id", "") != *id) continue;
    const nlohmann::json options = e.value("attributes", nlohmann::json::object()).value("options", nlohmann::json());
    if (option == body.end() || !options.is_array()) return false;
    return std::find(options.begin(), options.end(), *option) != options.end();
  }
  return true;
}

// Whether a set_value call's value lies within the min and max the entity
// reports (an entity it does not hold, or bounds that are no numbers, pass).
// The step is not checked: the server stores a value off it as it is.
bool value_in_range(const std::string& states, const nlohmann::json& body) {
  const nlohmann::json list = nlohmann::json::parse(states, nullptr, false);
  const auto id = body.find("entity_id");
  const auto value = ha_coerced_float(body.value("value", nlohmann::json()));
  if (!list.is_array() || id == body.end() || !value) return true;
  for (const nlohmann::json& e : list) {
    if (!e.is_object() || e.value("entity_id", "") != *id) continue;
    const nlohmann::json attrs = e.value("attributes", nlohmann::json::object());
    if (!attrs.is_object()) return true;
    const nlohmann::json min = attrs.value("min", nlohmann::json()), max = attrs.value("max", nlohmann::json());
    return !(min.is_number() && *value < min.get<double>()) && !(max.is_number() && *value > max.get<double>());
  }
  return true;
}

}  // namespace

FakeHomeAssistant::FakeHomeAssistant() {
  server_.require_token(kToken);
  set_states(sample_states(3));
  server_.reply_json("GET", "/api/states/*", R"({"message":"Entity not found."})", 404);
  server_.respond("POST", "/api/services/*/*", [home = home_](const RecordedRequest& r) {
    const std::string path = r.path.substr(std::string_view("/api/services/").size());
    const auto slash = path.find('/');
    const std::string domain = path.substr(0, slash), service = path.substr(slash + 1);
    const nlohmann::json body = nlohmann::json::parse(r.body, nullptr, false);
    if (auto refusal = ha_service_refusal(domain, service, body))
      return CannedReply{400, nlohmann::json{{"message", *refusal}}.dump()};
    // The schema passed; an entity that lacks the service's features makes
    // the call raise, as does a select given an option it does not offer,
    // which the API leaves to its web server's error page. An entity the
    // server does not know is skipped.
    const std::lock_guard lock(home->mutex);
    if ((domain == "select" || domain == "input_select") && service == "select_option" &&
        !option_offered(home->states, body))
      return CannedReply{500, kServerTrouble, "text/plain; charset=utf-8", {}};
    // A value past an input_number's bounds fails as a schema error does,
    // which the API answers with its bare 400; past a number's, the
    // integration raises.
    if ((domain == "number" || domain == "input_number") && service == "set_value" &&
        !value_in_range(home->states, body))
      return domain == "number" ? CannedReply{500, kServerTrouble, "text/plain; charset=utf-8", {}}
                                : CannedReply{400, "400: Bad Request", "text/plain; charset=utf-8", {}};
    for (const std::string& id : target_ids(body)) {
      const auto it = home->features.find(id);
      const std::string own = domain == "homeassistant" ? id.substr(0, id.find('.')) : domain;
      if ((it != home->features.end() && !ha_entity_supports(own, service, it->second)) ||
          home->unreachable.contains(id))
        return CannedReply{500, kServerTrouble, "text/plain; charset=utf-8", {}};
    }
    return CannedReply{200, "[]"};
  });
  set_areas({});
}

void FakeHomeAssistant::set_states(std::string json) {
  const nlohmann::json list = nlohmann::json::parse(json, nullptr, false);
  std::map<std::string, std::uint64_t> features;
  if (list.is_array())
    for (const nlohmann::json& e : list) {
      if (!e.is_object() || !e.contains("entity_id") || !e["entity_id"].is_string()) continue;
      const nlohmann::json attrs = e.value("attributes", nlohmann::json::object());
      const auto f = attrs.is_object() ? attrs.find("supported_features") : attrs.end();
      features[e["entity_id"].get<std::string>()] =
          attrs.is_object() && f != attrs.end() && f->is_number_unsigned() ? f->get<std::uint64_t>() : 0;
    }
  {
    const std::lock_guard lock(home_->mutex);
    home_->features = std::move(features);
    home_->states = json;
  }
  server_.reply_json("GET", "/api/states", std::move(json));
}

void FakeHomeAssistant::set_unreachable(const std::string& entity_id) {
  const std::lock_guard lock(home_->mutex);
  home_->unreachable.insert(entity_id);
}

void FakeHomeAssistant::set_entity_state(const std::string& entity_id, const std::string& state) {
  server_.reply_json("GET", "/api/states/" + entity_id,
                     nlohmann::json{{"entity_id", entity_id}, {"state", state}, {"attributes", nlohmann::json::object()}}.dump());
}

void FakeHomeAssistant::set_areas(const std::vector<FakeHaArea>& areas) {
  server_.reply("POST", "/api/template", CannedReply{200, render_areas(areas), "text/plain; charset=utf-8", {}});
}

std::string FakeHomeAssistant::render_areas(const std::vector<FakeHaArea>& areas) {
  std::string out;
  for (const FakeHaArea& a : areas) out += "~A~" + a.id + "\t" + (a.name.empty() ? a.id : a.name) + "\n";
  for (const FakeHaArea& a : areas)
    for (const std::string& e : a.entities) out += "~E~" + e + "\t" + (a.name.empty() ? a.id : a.name) + "\n";
  return out;
}

std::string FakeHomeAssistant::sample_states(std::size_t count) {
  nlohmann::json list = nlohmann::json::array();
  for (std::size_t i = 0; i < count; ++i) {
    list.push_back({{"entity_id", "light.l" + std::to_string(i)},
                    {"state", i % 2 ? "off" : "on"},
                    {"attributes",
                     {{"friendly_name", "Lamp " + std::to_string(i)},
                      {"brightness", 128},
                      {"supported_color_modes", {"color_temp", "hs"}},
                      {"color_temp_kelvin", 2700}}},
                    {"last_changed", "2026-01-02T03:04:05.000000+00:00"},
                    {"last_updated", "2026-01-02T03:04:05.000000+00:00"},
                    {"context", {{"id", "01H"}, {"parent_id", nullptr}}}});
  }
  return list.dump();
}

}  // namespace vtl::test
