/*
 * Drives HaClient over HTTP against a fake server that records what it receives, and checks both
 * the result and the recorded requests. A test sets a reply or failure mode for a method and path,
 * makes the call, then looks at the requests. Reading states takes two requests: the first decides
 * success and the second only adds areas. A service call is one request whose end is sorted into
 * done, refused or unanswered. Loops that set replies build a new server each round, so nothing
 * carries over. The area line parser is tested on plain strings.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "ha/ha_client.hpp"
#include "support/fake_home_assistant.hpp"

namespace vtl {
namespace {

using test::CannedReply;
using test::FakeHomeAssistant;
using test::FakeMode;
using namespace std::chrono_literals;

// Uses the token the fake server knows. A short `limit` keeps the tests with a stalled server
// quick; the others run with the normal request limit.
HaClient client_for(const FakeHomeAssistant& ha, std::chrono::milliseconds limit = kHaRequestLimit) {
  return HaClient(ha.base(), FakeHomeAssistant::kToken, UiLang::English, limit);
}

TEST(HaClient, NormalisesAddressAndToken) {
  struct Case {
    const char* address;
    const char* token;
    const char* base;
    const char* trimmed;
  } cases[] = {
      {" 192.168.1.10:8123///", "t", "http://192.168.1.10:8123", "t"},
      {"https://ha.example:8123/", "  tok \n", "https://ha.example:8123", "tok"},
      {"", "\u00a0x\u2003", "http://", "x"},
      {"HTTP://ha.lan", "t", "http://HTTP://ha.lan", "t"},
      {"http://ha.lan", "t", "http://ha.lan", "t"},
  };
  for (const Case& c : cases) {
    HaClient client(c.address, c.token);
    EXPECT_EQ(client.base(), c.base) << c.address;
    EXPECT_EQ(client.token(), c.trimmed) << c.address;
  }
}

TEST(HaClient, FetchSendsStatesThenTheAreasTemplate) {
  FakeHomeAssistant ha;
  // "hall" has no name and no lights, and light.l1 is in no area. These are the two gaps the area
  // checks below look at.
  ha.set_areas({{"kitchen", "Kitchen", {"light.l0", "light.l2"}}, {"hall", "", {}}});
  // The whitespace around the token must be gone by the time the Authorization header is built,
  // which the header check below confirms.
  HaClient client(ha.base(), std::string("  ") + FakeHomeAssistant::kToken + "\n");

  auto states = client.fetch_states(1234);
  ASSERT_TRUE(states) << states.error();

  auto reqs = ha.requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].method, "GET");
  EXPECT_EQ(reqs[0].path, "/api/states");
  EXPECT_EQ(reqs[1].method, "POST");
  EXPECT_EQ(reqs[1].path, "/api/template");
  for (const auto& r : reqs) {
    EXPECT_EQ(r.header("authorization"), std::string("Bearer ") + FakeHomeAssistant::kToken);
    EXPECT_EQ(r.header("user-agent"), "vantilane/0.7.7");
  }
  EXPECT_EQ(reqs[1].header("content-type"), "application/json; charset=utf-8");
  // The count takes each tab and newline as one character. They travel as real control characters,
  // escaped only by JSON, so the server's template engine gets the tab itself and not a backslash
  // and a "t".
  EXPECT_EQ(kHaAreasTemplate.size(), 202u);
  EXPECT_EQ(reqs[1].body,
            "{\"template\":\"{% for a in areas() %}~A~{{ a }}\\t{{ area_name(a) or a }}\\n{% endfor %}"
            "{% for s in states %}{% set a = area_id(s.entity_id) %}{% if a %}~E~{{ s.entity_id }}"
            "\\t{{ area_name(a) or a }}\\n{% endif %}{% endfor %}\"}");

  EXPECT_TRUE(states->connected);
  EXPECT_TRUE(states->error.empty());
  EXPECT_EQ(states->fetched_ms, 1234u);
  EXPECT_EQ(states->age_ms, 0u);
  // The nameless area falls back to its id. The list is sorted by bytes, so "Kitchen" precedes
  // "hall".
  EXPECT_EQ(states->areas, (std::vector<std::string>{"Kitchen", "hall"}));
  ASSERT_EQ(states->entities.size(), 3u);
  EXPECT_EQ(states->entities[0].entity_id, "light.l0");
  EXPECT_EQ(states->entities[0].area, "Kitchen");
  EXPECT_EQ(states->entities[1].area, "");
  EXPECT_EQ(states->entities[2].area, "Kitchen");
  EXPECT_EQ(states->entities[0].attributes["friendly_name"], "Lamp 0");
  // These lists are not filled from the server's answers; a fetch leaves them empty.
  EXPECT_TRUE(states->views.empty() && states->categories.empty() && states->presets.empty());
}

TEST(HaClient, AFailedAreasQueryStillGivesTheStates) {
  // The body holds a well-formed area line, so empty areas show that the status alone rules the
  // reply out. A redirect counts as a failure like any other status here.
  for (int status : {404, 500, 301}) {
    FakeHomeAssistant ha;
    ha.server().reply("POST", "/api/template", CannedReply{status, "~A~x\tX\n", "text/plain", {}});
    auto states = client_for(ha).fetch_states(1);
    ASSERT_TRUE(states) << status;
    EXPECT_EQ(states->entities.size(), 3u);
    EXPECT_TRUE(states->areas.empty()) << status;
  }
  FakeHomeAssistant ha;
  // Here the reply itself can't be read, and the states must survive that as well.
  ha.server().set_mode("POST", "/api/template", FakeMode::Garbage);
  auto states = client_for(ha).fetch_states(1);
  ASSERT_TRUE(states);
  EXPECT_TRUE(states->areas.empty());
}

TEST(HaClient, StatesErrorsStopBeforeTheTemplate) {
  // Only status 200 will do for the states, so 201 is an error even with a valid body. Columns
  // count from 1: in "[] x" the stray character is the fourth. `error` is only a prefix, which
  // leaves open the column where the truncated "[1," gives up.
  struct Case {
    int status;
    std::string body;
    std::string error;  // prefix
  } cases[] = {
      {201, "[]", "Home Assistant: HTTP 201: []"},
      {401, "", "Home Assistant: HTTP 401: "},
      {200, "[1,", "EOF while parsing a value at line 1 column "},
      {200, "[] x", "trailing characters at line 1 column 4"},
      {200, "{}", "invalid type: map, expected a sequence"},
      {200, R"([{"entity_id":"light.a"}])", "missing field `state`"},
  };
  for (const Case& c : cases) {
    FakeHomeAssistant ha;
    ha.server().reply("GET", "/api/states", CannedReply{c.status, c.body, "application/json", {}});
    auto states = client_for(ha).fetch_states(1);
    ASSERT_FALSE(states) << c.body;
    EXPECT_EQ(states.error().substr(0, c.error.size()), c.error) << c.body;
    // One request means the areas template was not asked for once the states had failed.
    EXPECT_EQ(ha.requests().size(), 1u) << c.body;
  }
}

TEST(HaClient, GetJsonReplyRules) {
  // Longer than the part of a body that an error quotes. The expected text has 239 letters and an
  // ellipsis, 240 characters together.
  const std::string long_body(1000, 'e');
  struct Case {
    int status;
    std::string body;
    bool ok;
    std::string error;
  } cases[] = {
      {200, " {\"a\":1} \n", true, ""},
      {204, "", false, "Home Assistant: HTTP 204: "},
      {500, long_body, false, "Home Assistant: HTTP 500: " + std::string(239, 'e') + "…"},
      {200, "{\"a\":1} {}", false, "trailing characters at line 1 column 9"},
  };
  // Whitespace around the JSON is fine, but a second value is not: in `{"a":1} {}` the first takes
  // 7 columns and the space the eighth, so the error names column 9. An empty 204 is an error
  // here, although call_service() accepts it.
  for (const Case& c : cases) {
    FakeHomeAssistant ha;
    ha.server().reply("GET", "/api/config", CannedReply{c.status, c.body, "application/json", {}});
    auto value = client_for(ha).get_json("/api/config");
    EXPECT_EQ(bool(value), c.ok) << c.status;
    if (value) EXPECT_EQ((*value)["a"], 1);
    else EXPECT_EQ(value.error(), c.error);
  }
}

TEST(HaClient, TransportAndBodyFailuresGiveTheClientsText) {
  struct Case {
    const char* name;
    FakeMode mode;
    std::size_t size;
  } cases[] = {
      {"not utf-8", FakeMode::Garbage, 0},
      {"closed early", FakeMode::Drop, 0},
      {"over 10 MiB", FakeMode::Oversized, kMaxReplyBytes + 1},
      {"never answers", FakeMode::Stall, 0},
  };
  for (const Case& c : cases) {
    FakeHomeAssistant ha;
    // The stall of 5 s is far longer than the client's limit of 300 ms. Finishing within 4 s
    // therefore shows that the client gave up by itself and did not wait for the server.
    ha.server().set_mode("GET", "/api/states", c.mode, 5s, c.size);
    const auto started = std::chrono::steady_clock::now();
    auto states = client_for(ha, 300ms).fetch_states(1);
    ASSERT_FALSE(states) << c.name;
    EXPECT_FALSE(states.error().empty()) << c.name;
    // That prefix belongs to errors reported from an HTTP status. These failures happen while the
    // reply is being received or decoded, so their text must not look like a server's refusal.
    EXPECT_EQ(states.error().find("Home Assistant: HTTP"), std::string::npos) << c.name << ": " << states.error();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s) << c.name;
  }
  // Nobody listening.
  int port = 0;
  {
    // The server lives only in this block. Once it is destroyed its port has no listener, and the
    // connection below is refused.
    FakeHomeAssistant gone;
    port = gone.server().port();
  }
  HaClient refused("127.0.0.1:" + std::to_string(port), "t");
  auto states = refused.fetch_states(1);
  ASSERT_FALSE(states);
  EXPECT_FALSE(states.error().empty());
}

TEST(HaClient, AReplyOfExactlyTheCapIsRead) {
  FakeHomeAssistant ha;
  // Two brackets and kMaxReplyBytes - 2 spaces make exactly the cap. The body is still a valid
  // empty array, so only the size is being tested; the "over 10 MiB" row above covers one byte
  // more.
  std::string body = "[" + std::string(kMaxReplyBytes - 2, ' ') + "]";
  ha.set_states(body);
  auto states = client_for(ha).fetch_states(1);
  ASSERT_TRUE(states) << states.error();
  EXPECT_TRUE(states->entities.empty());
}

TEST(HaClient, CallServiceMergesTargetAndDataAndTakesAny2xx) {
  struct Case {
    nlohmann::json target, data;
    int status;
    std::string reply;
    std::string body;   // what the server receives
    std::string error;  // empty: success
  } cases[] = {
      {{{"entity_id", "light.a"}}, {{"brightness_pct", 40}}, 200, "[]",
       R"({"brightness_pct":40,"entity_id":"light.a"})", ""},
      {{{"entity_id", "light.a"}}, {{"entity_id", "light.b"}, {"color_temp_kelvin", 2700}}, 201, "[]",
       R"({"color_temp_kelvin":2700,"entity_id":"light.b"})", ""},
      {{{"entity_id", "light.a"}}, nullptr, 204, "", R"({"entity_id":"light.a"})", ""},
      {nullptr, "text", 200, "not json", "{}", ""},
      {{{"entity_id", "light.a"}}, nullptr, 400, "bad", R"({"entity_id":"light.a"})",
       "Home Assistant: HTTP 400: bad"},
      {{{"entity_id", "light.a"}}, nullptr, 300, "", R"({"entity_id":"light.a"})", "Home Assistant: HTTP 300: "},
  };
  // On a shared key `data` wins over `target`: light.b replaces light.a. Anything that is not an
  // object adds nothing, so null with "text" sends "{}". The body of a success is not parsed as
  // JSON, which is why "not json" passes, and 300 is the first status past the accepted range.
  for (const Case& c : cases) {
    FakeHomeAssistant ha;
    ha.server().reply("POST", "/api/services/light/turn_on", CannedReply{c.status, c.reply, "application/json", {}});
    auto done = client_for(ha).call_service("light", "turn_on", c.target, c.data);
    EXPECT_EQ(done.ok(), c.error.empty()) << c.body;
    if (!done) {
      EXPECT_EQ(done.error(), c.error);
    }
    auto req = ha.server().last("POST", "/api/services/light/turn_on");
    ASSERT_TRUE(req);
    EXPECT_EQ(req->body, c.body);
    EXPECT_EQ(req->header("content-type"), "application/json; charset=utf-8");
  }
}

// Whether the server refused a call (nothing changed) or its end is not
// known (it may have been carried out): an error reply is a refusal, as is
// a call that is never sent or whose request never left; no reply, a
// time-out status and a success whose body cannot be read are not.
TEST(HaClient, ACallsEndTellsARefusalFromAnUnknownOutcome) {
  using test::EndpointBehaviour;
  const CannedReply trouble{500, FakeHomeAssistant::kServerTrouble, "text/plain; charset=utf-8", {}};
  // Each behaviour lists the replies first, then optionally the failure mode and its duration. 502
  // and 504 both come from a proxy but end differently: with 504 the request may have reached the
  // server, so the outcome stays open.
  struct Case {
    const char* name;
    EndpointBehaviour behaviour;
    HaCallEnd end;
  } cases[] = {
      {"done", {CannedReply{200, "[]"}}, HaCallEnd::Done},
      {"the server raised", {trouble}, HaCallEnd::Refused},
      {"its schema refused", {CannedReply{400, R"({"message":"extra keys not allowed"})"}}, HaCallEnd::Refused},
      {"a proxy found no server", {CannedReply{502, "Bad Gateway", "text/plain", {}}}, HaCallEnd::Refused},
      {"a proxy gave up waiting", {CannedReply{504, "Gateway Timeout", "text/plain", {}}}, HaCallEnd::Unanswered},
      {"request time-out", {CannedReply{408, ""}}, HaCallEnd::Unanswered},
      {"no reply in time", {CannedReply{200, "[]"}, {}, FakeMode::Stall, 2s}, HaCallEnd::Unanswered},
      {"a success cut off", {CannedReply{200, std::string(4000, ' ') + "[]"}, {}, FakeMode::Drop}, HaCallEnd::Unanswered},
      {"a refusal cut off", {CannedReply{500, std::string(4000, 'x')}, {}, FakeMode::Drop}, HaCallEnd::Refused},
      {"a success not in UTF-8", {CannedReply{200, "[]"}, {}, FakeMode::Garbage}, HaCallEnd::Unanswered},
  };
  for (const Case& c : cases) {
    FakeHomeAssistant ha;
    ha.server().behave("POST", "/api/services/light/turn_on", c.behaviour);
    // The limit of 500 ms is below the 2 s stall, so that row ends in the client's own time-out.
    const HaCallResult done = client_for(ha, 500ms).call_service("light", "turn_on", {{"entity_id", "light.a"}}, nullptr);
    // The status is judged before the body. A 500 stays a refusal when its body breaks off, while
    // a 200 that can't be read in full leaves the outcome unknown.
    EXPECT_EQ(done.end(), c.end) << c.name << ": " << done.error();
    EXPECT_EQ(done.error().empty(), c.end == HaCallEnd::Done) << c.name;
  }
  FakeHomeAssistant ha;
  EXPECT_EQ(client_for(ha).call_service("light", "turn on", nullptr, nullptr).end(), HaCallEnd::Refused)
      << "never sent";
  // Nothing of these requests left the deck.
  const std::string tls_to_plain = "https://" + ha.base().substr(std::string_view("http://").size());
  // Three ways to fail before sending: nothing accepts the connection, the name doesn't resolve
  // (".invalid" is reserved for that), and the TLS handshake breaks.
  for (const std::string& base : {std::string("http://127.0.0.1:9"), std::string("http://no-such-host.invalid:8123"),
                                  tls_to_plain}) {
    const HaCallResult done = HaClient(base, "t", UiLang::English, 2s).call_service("light", "turn_on", nullptr, nullptr);
    EXPECT_EQ(done.end(), HaCallEnd::Refused) << base << ": " << done.error();
    EXPECT_FALSE(done.error().empty()) << base;
  }
  EXPECT_TRUE(ha.requests().empty()) << "the handshake failed before the request";
}

TEST(HaClient, NamesOutsideHomeAssistantsFormsAreNeverSent) {
  FakeHomeAssistant ha;
  HaClient client = client_for(ha);
  // Both names become part of the URL path, so a slash, "?", "%" or space could change which
  // endpoint is called. Uppercase and empty names are turned down too.
  struct Call {
    const char* domain;
    const char* service;
  } calls[] = {{"light/../..", "turn_on"}, {"light", "turn_on?x=1"}, {"Light", "turn_on"}, {"", "x"},
               {"light", "turn on"}, {"light", "%2e%2e"}};
  for (const Call& c : calls) {
    auto done = client.call_service(c.domain, c.service, nullptr, nullptr);
    ASSERT_FALSE(done) << c.domain << "/" << c.service;
    EXPECT_EQ(done.error(), "Home Assistant: not a valid id");
  }
  // An entity id needs exactly one dot with a plain name on each side; "light.", ".a" and
  // "light.a.b" each break that.
  for (const char* id : {"../config", "light", "light.a/b", "light.", ".a", "light.a.b", "light.a?x"}) {
    auto state = client.get_state(id);
    ASSERT_FALSE(state) << id;
    EXPECT_EQ(state.error(), "Home Assistant: not a valid id");
  }
  // Covers both loops above: neither service calls nor state reads reached the server.
  EXPECT_TRUE(ha.requests().empty());
  // "x" has no dot, so it fails the same check; only the language of the message changes.
  HaClient russian(ha.base(), "t", UiLang::Russian);
  EXPECT_EQ(russian.get_state("x").error(), "Home Assistant: недопустимый id");
}

TEST(HaClient, ATokenThatWouldBreakTheHeaderIsNeverSent) {
  FakeHomeAssistant ha;
  // Trimming touches only the ends, so these inner characters stay in the token. The explicit
  // length 5 is needed for the last one: without it the string would stop at the NUL and become
  // the harmless token "ab".
  for (std::string token : {std::string("abc\r\nX-Evil: 1"), std::string("ab\ncd"), std::string("ab\0cd", 5)}) {
    HaClient client(ha.base(), token);
    auto states = client.fetch_states(1);
    ASSERT_FALSE(states);
    // The three tokens start with "ab", so finding it would mean that the error text leaks the
    // token.
    EXPECT_EQ(states.error().find("ab"), std::string::npos) << states.error();
    EXPECT_EQ(client.call_service("light", "turn_on", nullptr, nullptr).end(), HaCallEnd::Refused) << "never sent";
  }
  EXPECT_TRUE(ha.requests().empty());
}

TEST(HaClient, GetStateReadsTheStateMemberOrNothing) {
  FakeHomeAssistant ha;
  ha.set_entity_state("cover.a", "closed");
  // A missing "state", one that isn't a string, and a reply that isn't an object all read as an
  // empty string with success. Only the unknown entity below, answered with 404, is an error.
  ha.server().reply_json("GET", "/api/states/cover.b", R"({"entity_id":"cover.b"})");
  ha.server().reply_json("GET", "/api/states/cover.c", R"({"state":5})");
  ha.server().reply_json("GET", "/api/states/cover.d", R"(["closed"])");
  HaClient client = client_for(ha);
  EXPECT_EQ(client.get_state("cover.a").value(), "closed");
  for (const char* id : {"cover.b", "cover.c", "cover.d"}) EXPECT_EQ(client.get_state(id).value(), "") << id;
  auto missing = client.get_state("cover.zz");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), R"(Home Assistant: HTTP 404: {"message":"Entity not found."})");
  EXPECT_EQ(ha.requests().back().path, "/api/states/cover.zz");
}

TEST(HaAreaLines, ReadsAreasAndEntityPairs) {
  struct Case {
    std::string text;
    std::vector<std::string> areas;
    std::vector<std::pair<std::string, std::string>> pairs;
  } cases[] = {
      {"~A~kitchen\t\n", {"kitchen"}, {}},
      {"~A~\tHall\n", {"Hall"}, {}},
      {"~A~ \t \n", {}, {}},
      {"~A~hall", {"hall"}, {}},
      {"~E~light.desk\tKitchen\n", {}, {{"light.desk", "Kitchen"}}},
      {"~E~light.desk\n", {}, {}},
      {"~E~ \tKitchen\n", {}, {}},
      {"~E~light.a\tKitchen\r\n~E~light.b\t Hall \r\n", {}, {{"light.a", "Kitchen"}, {"light.b", "Hall"}}},
      {"~A~kitchen\tKitchen\n~A~hall\t\n~E~light.a\tKitchen\r\n~X~other\tline\n~A~",
       {"Kitchen", "hall"},
       {{"light.a", "Kitchen"}}},
      {"~A~b\n~A~a\n~A~b\n", {"a", "b"}, {}},
      {"~A~x\tName\twith tab\n", {"Name\twith tab"}, {}},
      {"\n\n~A\nA~x\n~a~x\n", {}, {}},
      {"", {}, {}},
  };
  // An area needs a name or an id and prefers the name; an entity line needs both its parts. Only
  // the first tab splits, so "x\tName\twith tab" keeps the second one in the name. Outer
  // whitespace is trimmed, including the "\r" of a CRLF line, and the last line needs no newline.
  // Area names come out sorted and without duplicates: b, a, b gives a, b. Other prefixes, such as
  // "~a~" or "~X~", are skipped.
  for (const Case& c : cases) {
    HaAreaLines lines = parse_ha_area_lines(c.text);
    EXPECT_EQ(lines.areas, c.areas) << c.text;
    EXPECT_EQ(lines.entity_areas, c.pairs) << c.text;
  }
}

}  // namespace
}  // namespace vtl
