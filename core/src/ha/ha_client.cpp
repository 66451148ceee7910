/*
 * Talks to the server through one function, exchange, which adds the token, performs the request
 * and rejects bodies that are not UTF-8. Callers judge the status themselves: reads accept only
 * 200, while service calls and the areas template accept any 2xx. A service call also needs to
 * know how far a failed request got, which exchange reports through Failure. Fetching states takes
 * two requests in turn, joined by entity id.
 */
#include "ha/ha_client.hpp"

#include <algorithm>
#include <unordered_map>

#include "api/daemon_client.hpp"
#include "json/json.hpp"
#include "util/text.hpp"

namespace vtl {

// The marks at the start of each line tell the parser which lines are its own, and the tab splits
// id from name. An area without a name prints its id instead.
const std::string_view kHaAreasTemplate =
    "{% for a in areas() %}~A~{{ a }}\t{{ area_name(a) or a }}\n{% endfor %}"
    "{% for s in states %}{% set a = area_id(s.entity_id) %}{% if a %}~E~{{ s.entity_id }}"
    "\t{{ area_name(a) or a }}\n{% endif %}{% endfor %}";

namespace {

// Plain ranges, independent of the locale. Since "/", "?" and "%" are refused, a checked name
// stays a single segment of the URL path.
bool is_name_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

// Compact output. With the replace handler invalid UTF-8 becomes U+FFFD; the default handler would
// throw.
std::string dump(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string invalid_id_text(UiLang lang) {
  return tr(lang, "Home Assistant: недопустимый id", "Home Assistant: not a valid id");
}

bool is_success(int status) { return status >= 200 && status <= 299; }

}  // namespace

bool is_ha_name(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_name_char);
}

// Splits at the first dot, so a second one lands in the right-hand part and is refused there:
// "light.a" passes, "light.a.b" and "light." do not.
bool is_ha_entity_id(std::string_view text) {
  const auto dot = text.find('.');
  return dot != std::string_view::npos && is_ha_name(text.substr(0, dot)) && is_ha_name(text.substr(dot + 1));
}

std::string ha_status_error(int status, std::string_view body) {
  return "Home Assistant: HTTP " + std::to_string(status) + ": " + ellipsize(body, 240);
}

struct HaClient::Reply {
  int status = 0;
  std::string body;
};

HaClient::HaClient(std::string_view address, std::string_view token, UiLang lang,
                   std::chrono::milliseconds limit)
    : base_(normalize_daemon_url(address)), token_(trim(token)), lang_(lang), agent_(limit) {}

// For example, 401 gives Refused, 504 gives Unanswered, and 200 with a body that is not UTF-8
// gives Unanswered, since the server had already accepted the call.
HaCallResult HaCallResult::failed(int status, int curl_code, std::string error) {
  // 408 and 504 say that the wait ran out, not what became of the call; a
  // success whose body could not be read was carried out all the same.
  // Without a reply only a request that never left is known not to have
  // been carried out.
  const bool unknown = (status == 0 && !is_never_sent(curl_code)) || status == 408 || status == 504 ||
                       is_success(status);
  return {unknown ? HaCallEnd::Unanswered : HaCallEnd::Refused, std::move(error)};
}

Result<HaClient::Reply> HaClient::exchange(std::string_view method, std::string_view path,
                                           const std::string* body, Failure* failure) const {
  // A token holding a line break would start a header of its own.
  auto header = authorization_header(token_);
  // Returns before `failure` is filled, so `tried` stays false and call_service reports the call
  // as refused.
  if (!header) return err(header.error().message);
  HttpRequest request;
  request.method = std::string(method);
  request.url = base_ + std::string(path);
  request.headers.push_back(std::move(header).value());
  if (body) {
    request.body = *body;
    request.content_type = kJsonContentType;
  }
  HttpReply reply = agent_.perform(request);
  // Filled before the checks below, so that the status survives when the body is then rejected.
  if (failure) *failure = {true, reply.status, reply.curl_code};
  if (reply.status == 0) return err(reply.error_text());
  if (reply.failed()) return err(reply.error);
  if (!is_valid_utf8(reply.body)) return err("reply body is not valid UTF-8");
  return Reply{reply.status, std::move(reply.body)};
}

Result<nlohmann::json> HaClient::get_json(std::string_view path) const {
  auto reply = exchange("GET", path, nullptr);
  if (!reply) return err(reply.error());
  if (reply->status != 200) return err(ha_status_error(reply->status, reply->body));
  return json::read<nlohmann::json>(reply->body);
}

// The id is checked before it goes into the path. A "state" that is missing or not a string gives
// a successful empty result, not an error.
Result<std::string> HaClient::get_state(std::string_view entity_id) const {
  if (!is_ha_entity_id(entity_id)) return err(invalid_id_text(lang_));
  auto value = get_json("/api/states/" + std::string(entity_id));
  if (!value) return err(value.error());
  if (value->is_object()) {
    auto it = value->find("state");
    if (it != value->end() && it->is_string()) return it->get<std::string>();
  }
  return std::string();
}

HaCallResult HaClient::call_service(std::string_view domain, std::string_view service,
                                    const nlohmann::json& target, const nlohmann::json& data) const {
  if (!is_ha_name(domain) || !is_ha_name(service)) return HaCallResult::refused(invalid_id_text(lang_));
  nlohmann::json body = nlohmann::json::object();
  // Anything but an object, such as null, adds nothing. The merge replaces whole top-level
  // members: {"entity_id": "light.a"} and {"brightness": 128} give both, and a key present in both
  // takes the value from data.
  if (target.is_object()) body.update(target);
  if (data.is_object()) body.update(data);
  const std::string text = dump(body);
  Failure failure;
  auto reply = exchange("POST", "/api/services/" + std::string(domain) + "/" + std::string(service), &text, &failure);
  if (!reply && !failure.tried) return HaCallResult::refused(reply.error());
  // An attempted request may have reached the server, so the status and curl code decide between
  // refused and unanswered.
  if (!reply) return HaCallResult::failed(failure.status, failure.curl_code, reply.error());
  if (!is_success(reply->status))
    return HaCallResult::failed(reply->status, 0, ha_status_error(reply->status, reply->body));
  return {};
}

Result<std::vector<HaEntity>> parse_ha_state_list(std::string_view body) {
  json::Document doc = json::parse(body);
  if (doc.failed) return err(doc.error + json::position_suffix(body, doc.error_at));
  json::Ctx cx(doc);
  std::vector<HaEntity> entities;
  if (!json::read_value(doc.root, entities, cx)) return err(cx.message());
  return entities;
}

// "~A~kitchen\tKitchen" adds the area "Kitchen", and "~E~light.a\tKitchen" the pair of light.a and
// "Kitchen". Lines without either mark are skipped.
HaAreaLines parse_ha_area_lines(std::string_view text) {
  HaAreaLines out;
  auto take = [&out](std::string_view line) {
    if (line.size() < 3) return;
    const bool area = line.starts_with("~A~");
    if (!area && !line.starts_with("~E~")) return;
    const std::string_view rest = line.substr(3);
    // Without a tab, substr(0, npos) takes the whole rest as the first field and the second is
    // empty. An area line then falls back to its id, while an entity line is dropped.
    const auto tab = rest.find('\t');
    const std::string_view first = rest.substr(0, tab);
    const std::string_view second = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1);
    if (area) {
      std::string_view name = trim(second);
      if (name.empty()) name = trim(first);
      if (!name.empty()) out.areas.emplace_back(name);
      return;
    }
    const std::string_view entity = trim(first);
    const std::string_view area_name = trim(second);
    if (!entity.empty() && !area_name.empty()) out.entity_areas.emplace_back(entity, area_name);
  };
  while (!text.empty()) {
    const auto lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    // The CR goes only as part of a CRLF ending. A last line without LF is still taken, and then
    // the loop ends.
    if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    take(line);
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  // std::unique drops only neighbouring repeats, so the sort has to come first. Two areas sharing
  // a name become one entry.
  std::sort(out.areas.begin(), out.areas.end());
  out.areas.erase(std::unique(out.areas.begin(), out.areas.end()), out.areas.end());
  return out;
}

void apply_ha_area_lines(HaStates& states, std::string_view text) {
  HaAreaLines lines = parse_ha_area_lines(text);
  // Views into the strings of lines.entity_areas, which must stay untouched while the map is in
  // use; only lines.areas is moved out at the end. If an entity is listed twice, the later line
  // wins.
  std::unordered_map<std::string_view, std::string_view> area_of;
  area_of.reserve(lines.entity_areas.size());
  for (const auto& [entity, area] : lines.entity_areas) area_of[entity] = area;
  if (!area_of.empty()) {
    for (HaEntity& e : states.entities) {
      auto it = area_of.find(e.entity_id);
      // Entities without a line keep the area they already had.
      if (it != area_of.end()) e.area = std::string(it->second);
    }
  }
  states.areas = std::move(lines.areas);
}

Result<HaStates> HaClient::fetch_states(std::uint64_t fetched_ms) const {
  auto reply = exchange("GET", "/api/states", nullptr);
  if (!reply) return err(reply.error());
  if (reply->status != 200) return err(ha_status_error(reply->status, reply->body));
  auto entities = parse_ha_state_list(reply->body);
  if (!entities) return err(entities.error());

  HaStates states;
  states.connected = true;
  states.fetched_ms = fetched_ms;
  states.entities = std::move(entities).value();

  // Without areas the states are still worth showing.
  const std::string body = dump(nlohmann::json{{"template", kHaAreasTemplate}});
  auto areas_reply = exchange("POST", "/api/template", &body);
  if (areas_reply && is_success(areas_reply->status)) apply_ha_area_lines(states, areas_reply->body);
  return states;
}

Result<HaStates> HaClient::fetch_states() const {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  // A clock set before 1970 gives 0 instead of wrapping to a huge unsigned number.
  return fetch_states(ms > 0 ? static_cast<std::uint64_t>(ms) : 0);
}

}  // namespace vtl
