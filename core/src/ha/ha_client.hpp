#pragma once
// The client of one of the user's own Home Assistant servers, over its REST
// interface with a long-lived token. Every operation blocks (job threads
// only) and gives a value or the error text the job shows.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/http_agent.hpp"
#include "api/records.hpp"
#include "i18n/tr.hpp"
#include "util/result.hpp"

namespace vtl {

inline constexpr std::chrono::milliseconds kHaRequestLimit{10000};

// How a service call ended. A refused call changed nothing: the server
// answered with an error, or the call could not be sent at all (also when
// its request never left: no address, no connection, no TLS). An
// unanswered one may have been carried out: no reply came in time, the
// connection broke, a gateway gave up waiting, or the reply was unreadable.
enum class HaCallEnd : std::uint8_t { Done, Refused, Unanswered };

class [[nodiscard]] HaCallResult {
 public:
  HaCallResult() = default;
  // Never sent.
  static HaCallResult refused(std::string error) { return {HaCallEnd::Refused, std::move(error)}; }
  // By the HTTP status of the reply, 0 when none came, and then by
  // libcurl's result code of the exchange (0: none known).
  static HaCallResult failed(int status, int curl_code, std::string error);

  bool ok() const { return end_ == HaCallEnd::Done; }
  explicit operator bool() const { return ok(); }
  HaCallEnd end() const { return end_; }
  const std::string& error() const { return error_; }
  bool operator==(const HaCallResult&) const = default;

 private:
  HaCallResult(HaCallEnd end, std::string error) : end_(end), error_(std::move(error)) {}
  HaCallEnd end_ = HaCallEnd::Done;
  std::string error_;
};

// Makes the server print one "~A~{id}\t{name}" line per area and one
// "~E~{entity_id}\t{area name}" line per entity that has an area.
extern const std::string_view kHaAreasTemplate;

class HaClient {
 public:
  // Never fails: the address is trimmed, loses every trailing "/" and gets
  // "http://" unless it starts with "http://" or "https://"; the token is
  // trimmed. `lang` only picks the language of our own refusal texts.
  HaClient(std::string_view address, std::string_view token, UiLang lang = UiLang::English,
           std::chrono::milliseconds limit = kHaRequestLimit);

  const std::string& base() const { return base_; }
  const std::string& token() const { return token_; }
  UiLang lang() const { return lang_; }

  // GET base+path; only 200 counts, and its body must be one JSON value.
  Result<nlohmann::json> get_json(std::string_view path) const;
  // The entity's "state" string, empty when the reply has none.
  Result<std::string> get_state(std::string_view entity_id) const;
  // POST of target's members overlaid by data's; any 2xx is success.
  HaCallResult call_service(std::string_view domain, std::string_view service,
                            const nlohmann::json& target, const nlohmann::json& data) const;
  // All states, then the areas through the template renderer (whose failure
  // only leaves the areas out). `fetched_ms`: wall clock in ms since 1970.
  Result<HaStates> fetch_states(std::uint64_t fetched_ms) const;
  Result<HaStates> fetch_states() const;

 private:
  struct Reply;
  struct Failure {
    bool tried = false;  // the request went to the HTTP agent
    int status = 0;      // also when the exchange fails after it came (a broken or unreadable body)
    int curl_code = 0;   // libcurl's result code, 0 when it did not fail
  };
  Result<Reply> exchange(std::string_view method, std::string_view path, const std::string* body,
                         Failure* failure = nullptr) const;

  std::string base_;
  std::string token_;
  UiLang lang_;
  HttpAgent agent_;
};

// Home Assistant's own forms of names placed in a URL path.
bool is_ha_name(std::string_view text);       // [a-z0-9_]+
bool is_ha_entity_id(std::string_view text);  // [a-z0-9_]+\.[a-z0-9_]+

// The rendered areas template read line by line.
struct HaAreaLines {
  std::vector<std::string> areas;  // sorted by bytes, no repeats
  std::vector<std::pair<std::string, std::string>> entity_areas;  // (entity_id, area name)
};
HaAreaLines parse_ha_area_lines(std::string_view text);
// The area list of the lines, and each listed entity's area.
void apply_ha_area_lines(HaStates& states, std::string_view text);

// The states reply of "/api/states": a JSON array of entities. A syntax
// error carries its line and column, an unreadable element only the
// reader's message.
Result<std::vector<HaEntity>> parse_ha_state_list(std::string_view body);

// "Home Assistant: HTTP {}: {}" with the body shortened to 240 characters.
std::string ha_status_error(int status, std::string_view body);

}  // namespace vtl
