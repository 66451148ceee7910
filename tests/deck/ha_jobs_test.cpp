/*
 * Sends Home Assistant calls by two routes, straight to a server and through the computer's
 * daemon, against fakes that record the requests they get. On the direct route an HaClient and a
 * CoverStepMemory go into run_ha_call_direct, which turns a cover's "step" into a real service
 * before posting it. On the daemon's route the call goes out as it is. Either way the result ends
 * as Done, Refused or Unanswered, and the tests compare that end and its error text with what was
 * really sent. The memory outlives a single call, so the order of steps on one cover matters.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "ha/cards/card_calls.hpp"
#include "ha/ha_jobs.hpp"
#include "support/fake_daemon.hpp"
#include "support/fake_home_assistant.hpp"
#include "support/ha_entity_sample.hpp"

namespace vtl {
namespace {

using test::CannedReply;
using test::FakeDaemon;
using test::FakeHomeAssistant;
using test::FakeMode;

// A step needs the cover's state before a service can be chosen, hence the GET ahead of the POST.
// A closed cover gets open_cover; cover.gone, which is given no state here, gets toggle and still
// succeeds. An empty list of paths means that the call was turned down before anything was sent.
TEST(HaJobs, DirectCallsResolveTheCoverStepFirst) {
  FakeHomeAssistant ha;
  ha.set_entity_state("cover.blind", "closed");
  HaClient client(ha.base(), FakeHomeAssistant::kToken);
  // One memory serves all the cases. Only the first case gets a step on cover.blind through, so a
  // further one added here would start from what that press left behind.
  CoverStepMemory memory;
  struct Case {
    HaServiceCall call;
    std::vector<std::string> paths;  // requests made, in order
    std::string result;              // "" or the error text
  } cases[] = {
      {new_ha_service_call("cover.blind", "step", nullptr),
       {"/api/states/cover.blind", "/api/services/cover/open_cover"}, ""},
      {new_ha_service_call("cover.gone", "step", nullptr),
       {"/api/states/cover.gone", "/api/services/cover/toggle"}, ""},
      {HaServiceCall{"cover", "step", {{"entity_id", ""}}, nullptr}, {}, kCoverStepNoEntity},
      {HaServiceCall{"Cover", "step", {{"entity_id", "cover.blind"}}, nullptr}, {}, "Home Assistant: not a valid id"},
      // Home Assistant's own schema refuses two brightness forms at once.
      {new_ha_service_call("light.b", "turn_on", {{"brightness_pct", 40}, {"brightness", 100}}),
       {"/api/services/light/turn_on"},
       R"(Home Assistant: HTTP 400: {"message":"two or more values in the same group of exclusion )"
       R"('brightness' @ data[<brightness>]"})"},
      {new_ha_service_call("light.a", "turn_on", {{"brightness_pct", 40}}), {"/api/services/light/turn_on"}, ""},
  };
  for (const Case& c : cases) {
    // The fake keeps its requests from case to case; without this the path lists would pile up and
    // the exact comparison below would fail from the second case on.
    ha.server().clear_requests();
    auto result = run_ha_call_direct(client, c.call, memory);
    ASSERT_EQ(result.ok(), c.result.empty()) << c.call.service;
    EXPECT_EQ(result.error(), c.result);
    std::vector<std::string> paths;
    for (const auto& r : ha.requests()) paths.push_back(r.path);
    EXPECT_EQ(paths, c.paths) << c.call.domain << "." << c.call.service;
  }
  // Reads the last light call, so the light.a case has to stay behind the refused light.b one. The
  // entity id is merged into the data, and the keys come out sorted because nlohmann::json keeps
  // object keys in order.
  EXPECT_EQ(ha.server().last("POST", "/api/services/light/turn_on")->body,
            R"({"brightness_pct":40,"entity_id":"light.a"})");
}

// A press on a closed one-button cover remembers that it was sent to open;
// when the server refuses the open, the cover never moved and the memory
// goes with it (the next press opens again, not stops). Without a reply the
// cover may be moving, and the memory stays.
TEST(HaJobs, ARefusedCoverStepLeavesTheCoversMemoryAsItWas) {
  using test::EndpointBehaviour;
  // Bits of the supported_features mask. A cover that opens, closes and stops reports 1 + 2 + 8 =
  // 11; one that reports only 4 lacks the open bit, so the server itself refuses open_cover.
  constexpr std::uint64_t kOpen = 1, kClose = 2, kSetPosition = 4, kStop = 8;
  struct Case {
    const char* name;
    std::uint64_t features;
    std::optional<EndpointBehaviour> open;  // none: the server's own answer
    HaCallEnd end;
    bool remembered;
  } cases[] = {
      {"opened", kOpen | kClose | kStop, std::nullopt, HaCallEnd::Done, true},
      {"a cover that only takes a position refuses to open", kSetPosition, std::nullopt, HaCallEnd::Refused, false},
      {"no reply in time", kOpen | kClose | kStop,
       EndpointBehaviour{CannedReply{200, "[]"}, {}, FakeMode::Stall, std::chrono::seconds(2)}, HaCallEnd::Unanswered,
       true},
  };
  // Server and memory are made anew for each case, since a behaviour set on open_cover or a
  // remembered press would otherwise reach the next one.
  for (const Case& c : cases) {
    FakeHomeAssistant ha;
    ha.set_states(nlohmann::json::array({{{"entity_id", "cover.blind"},
                                          {"state", "closed"},
                                          {"attributes", {{"supported_features", c.features}}}}})
                      .dump());
    ha.set_entity_state("cover.blind", "closed");
    if (c.open) ha.server().behave("POST", "/api/services/cover/open_cover", *c.open);
    // The client waits 500 ms while the stalled reply takes 2 s, so that case ends without an
    // answer. The gap between the two times has to stay wide enough for a slow machine.
    HaClient client(ha.base(), FakeHomeAssistant::kToken, UiLang::English, std::chrono::milliseconds(500));
    CoverStepMemory memory;
    const HaCallResult done = run_ha_call_direct(client, new_ha_service_call("cover.blind", "step", nullptr), memory);
    EXPECT_EQ(done.end(), c.end) << c.name << ": " << done.error();
    // The request went out in the refused case too: the refusal is the server's answer and not a
    // check made on the deck.
    EXPECT_TRUE(ha.server().last("POST", "/api/services/cover/open_cover")) << c.name;
    // The key joins the server's address and the entity id, so covers with the same id on two
    // servers are remembered apart.
    EXPECT_EQ(memory.snapshot().count(ha.base() + "|cover.blind"), c.remembered ? 1u : 0u) << c.name;
  }
}

// The server keeps a number within its bounds and stores a value off its
// step as it is. A number card's calls from anywhere on its slider are
// taken, also from the ends of bounds that no float holds, where the
// slider's own float lies a hair past the max.
TEST(HaJobs, ANumbersCallsFromItsSliderAreTakenWithinItsBounds) {
  // The float nearest to 30.7 is about 30.7000008, just above the max, while the one nearest to
  // 10.3 is about 10.3000002 and still in range. Only the upper end can therefore push a slider's
  // value out of bounds.
  const nlohmann::json attributes = {{"min", 10.3}, {"max", 30.7}, {"step", 0.1}};
  struct Raw {
    nlohmann::json value;
    HaCallEnd end;
  } raws[] = {
      {30.7, HaCallEnd::Done},           {double(30.7f), HaCallEnd::Refused}, {10.2, HaCallEnd::Refused},
      {20.05, HaCallEnd::Done},          {"25", HaCallEnd::Done},             {"warm", HaCallEnd::Refused},
      {nullptr, HaCallEnd::Refused},
  };
  for (const std::string domain : {"input_number", "number"}) {
    SCOPED_TRACE(domain);
    const std::string id = domain + ".heat";
    FakeHomeAssistant ha;
    ha.set_states(nlohmann::json::array({{{"entity_id", id}, {"state", "20"}, {"attributes", attributes}}}).dump());
    HaClient client(ha.base(), FakeHomeAssistant::kToken);
    CoverStepMemory memory;
    const HaEntity e = test::ha_entity(id, "20", attributes);
    // 21.14 lies off the 0.1 step and is taken all the same. For 30.7f the card's call has to
    // bring the value back to the max, as the same float sent raw is refused below.
    for (const float slider : {10.3f, 21.14f, 30.7f}) {
      const HaCallResult done = run_ha_call_direct(client, ha_card_call(e, HaControl::NumberValue, {.value = slider}).call, memory);
      EXPECT_EQ(done.end(), HaCallEnd::Done) << slider << ": " << done.error();
    }
    // These values skip the card's own conversion and show that the fake does enforce the bounds:
    // text that reads as a number is taken, while other text and null are refused.
    for (const Raw& r : raws) {
      const HaCallResult done =
          run_ha_call_direct(client, new_ha_service_call(id, "set_value", {{"value", r.value}}), memory);
      EXPECT_EQ(done.end(), r.end) << r.value << ": " << done.error();
    }
  }
}

// The daemon gets "step" unresolved, with no state read first and no cover memory involved.
TEST(HaJobs, ThroughTheComputerCallsGoUnchangedAndErrorsCarryTheStatus) {
  FakeDaemon daemon;
  const DaemonClient client = new_daemon_client(daemon.base(), "tok");
  auto done = run_ha_call_via_daemon(client, new_ha_service_call("cover.blind", "step", nullptr));
  ASSERT_TRUE(done) << done.error();
  auto sent = nlohmann::json::parse(daemon.last("POST", "/api/v1/ha/call")->body);
  EXPECT_EQ(sent, (nlohmann::json{{"domain", "cover"}, {"service", "step"}, {"target", {{"entity_id", "cover.blind"}}},
                                  {"data", nullptr}}));

  // The daemon's error statuses, its own or the server's it relays, are
  // refusals; a time-out status or no reply leaves the outcome unknown.
  struct End {
    int status;
    FakeMode mode;
    HaCallEnd end;
    const char* error;
  } ends[] = {
      {500, FakeMode::Normal, HaCallEnd::Refused, "Entity cover.blind does not support this service. (HTTP 500)"},
      {502, FakeMode::Normal, HaCallEnd::Refused, "Entity cover.blind does not support this service. (HTTP 502)"},
      {504, FakeMode::Normal, HaCallEnd::Unanswered, "Entity cover.blind does not support this service. (HTTP 504)"},
      {200, FakeMode::Drop, HaCallEnd::Unanswered, nullptr},
  };
  for (const End& e : ends) {
    // The error rows share one body and differ only in their status, so a different end can come
    // from the status alone.
    daemon.reply_json("POST", "/api/v1/ha/call",
                      e.status == 200 ? std::string(4000, ' ') + "{}"
                                      : R"({"error":"Entity cover.blind does not support this service."})",
                      e.status);
    daemon.set_mode("POST", "/api/v1/ha/call", e.mode);
    const HaCallResult end = run_ha_call_via_daemon(client, new_ha_service_call("cover.blind", "open_cover", nullptr));
    EXPECT_EQ(end.end(), e.end) << e.status << ": " << end.error();
    // The dropped connection has no text from the daemon to compare, so only its end is checked.
    if (e.error) {
      EXPECT_EQ(end.error(), e.error);
    }
  }
  daemon.set_mode("POST", "/api/v1/ha/call", FakeMode::Normal);

  daemon.reply_json("POST", "/api/v1/ha/categories", R"({"error":"disk full"})", 500);
  auto saved = post_ha_categories(client, {HaCategory{"c1", "Lights", {"light.a"}}});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "disk full (HTTP 500)");
  EXPECT_EQ(nlohmann::json::parse(daemon.last("POST", "/api/v1/ha/categories")->body),
            (nlohmann::json{{"categories", {{{"id", "c1"}, {"name", "Lights"}, {"entities", {"light.a"}}}}}}));

  // A 200 reply without a required field is still an error. Column 15 is the closing brace of the
  // 15-character body, the point where the object ends with the field not found.
  daemon.reply_json("GET", "/api/v1/ha/states", R"({"entities":[]})");
  auto states = fetch_ha_states_via_daemon(client);
  ASSERT_FALSE(states);
  EXPECT_EQ(states.error(), "missing field `fetched_ms` at line 1 column 15 (HTTP 200)");

  auto favourites = post_ha_favorites(client, {"light.a", "switch.b"});
  ASSERT_TRUE(favourites) << favourites.error();
  EXPECT_EQ(*favourites, "");
  EXPECT_EQ(nlohmann::json::parse(daemon.last("POST", "/api/v1/ha/favorites")->body),
            (nlohmann::json{{"favorites", {"light.a", "switch.b"}}}));

  // An empty list has to go out as [] and not as null, which is what a bare {} would become in the
  // expected JSON; hence the explicit array().
  auto presets = post_ha_presets(client, {});
  ASSERT_TRUE(presets) << presets.error();
  EXPECT_EQ(nlohmann::json::parse(daemon.last("POST", "/api/v1/ha/presets")->body), (nlohmann::json{{"presets", nlohmann::json::array()}}));
}

}  // namespace
}  // namespace vtl
