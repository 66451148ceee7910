// Scenarios on the headless Home Assistant page: captured from the lamps the
// computer reports, saved to it and run through it by the real job threads,
// against a fake daemon that hands the calls to Home Assistant's own check;
// and the category and scenario edits on a path without a computer.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <variant>

#include <nlohmann/json.hpp>

#include "ha/ha.hpp"
#include "ha/page/categories.hpp"
#include "ha/page/ha_page.hpp"
#include "ha/page/name_edits.hpp"
#include "ha/page/page_cards.hpp"
#include "ha/page/phone_session.hpp"
#include "ha/page/scenarios.hpp"
#include "ha/page/server_form.hpp"
#include "ha/page/servers.hpp"
#include "ha/page/status.hpp"
#include "support/fake_daemon.hpp"
#include "support/ha_entity_sample.hpp"
#include "support/live_app.hpp"
#include "support/page_frames.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

json light(const char* id, json attributes) {
  return {{"entity_id", id}, {"state", "on"}, {"attributes", std::move(attributes)}};
}

// Lamps as Home Assistant reports them: every colour attribute filled in
// from the one of the lamp's colour mode.
json states_with_lamps() {
  const json white = light("light.white", {{"brightness", 128},
                                            {"color_mode", "color_temp"},
                                            {"supported_color_modes", {"color_temp", "hs"}},
                                            {"color_temp_kelvin", 2700},
                                            {"color_temp", 370},
                                            {"hs_color", {28.4, 65.0}},
                                            {"rgb_color", {255, 166, 87}},
                                            {"xy_color", {0.526, 0.387}}});
  const json red = light("light.red", {{"brightness", 255},
                                        {"color_mode", "hs"},
                                        {"supported_color_modes", {"color_temp", "hs"}},
                                        {"color_temp_kelvin", nullptr},
                                        {"color_temp", nullptr},
                                        {"hs_color", {0.0, 100.0}},
                                        {"rgb_color", {255, 0, 0}},
                                        {"xy_color", {0.701, 0.299}}});
  const json strip = light("light.strip", {{"brightness", 51},
                                            {"color_mode", "rgbw"},
                                            {"supported_color_modes", json::array({"rgbw"})},
                                            {"rgbw_color", {10, 20, 30, 200}},
                                            {"hs_color", {210.0, 66.7}},
                                            {"rgb_color", {107, 138, 169}}});
  // Saved by an earlier version: the temperature beside its rgb equivalent.
  const json old = {{"id", "p0"},
                    {"name", "Old"},
                    {"icon", ""},
                    {"actions", json::array({json{{"entity_id", "light.white"},
                                                  {"service", "turn_on"},
                                                  {"data",
                                                   {{"brightness_pct", 40},
                                                    {"color_temp_kelvin", 2700},
                                                    {"rgb_color", {255, 166, 87}}}}}})}};
  return {{"entities", {white, red, strip, {{"entity_id", "light.off"}, {"state", "off"}, {"attributes", json::object()}}}},
          {"fetched_ms", 1700000000000},
          {"age_ms", 100},
          {"connected", true},
          {"error", ""},
          {"areas", json::array()},
          {"views", json::array()},
          {"categories", json::array()},
          {"presets", json::array({old})}};
}

// Made before the page, whose settings name it.
struct WithDaemon {
  test::FakeDaemon daemon;
};

class LiveScenarios : public WithDaemon, public test::PageFrames {
 public:
  LiveScenarios() : PageFrames(draw_ha_page, ImVec2(1280, 1400), test::live_config(daemon, "pc")) {
    daemon.reply_json("GET", "/api/v1/ha/states", states_with_lamps().dump());
    // The daemon keeps the list it is sent and answers with it.
    daemon.respond("POST", "/api/v1/ha/presets", [](const test::RecordedRequest& r) {
      return test::CannedReply{200, json::parse(r.body).at("presets").dump()};
    });
    f.app.jobs = make_thread_jobs(f.app.job_tx);
    f.app.nav.page = Page::Ha;
    DaemonStatus status;
    status.ha.configured = true;
    status.ha.connected = true;
    f.online(status);
  }

  // Applies what the job threads send until `count` results of kind M
  // have been applied.
  template <class M>
  void apply_results(int count) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (count > 0 && std::chrono::steady_clock::now() < until) {
      if (auto msg = f.app.job_rx.try_recv()) {
        count -= std::holds_alternative<M>(msg->value);
        f.apply(std::move(*msg));
      } else {
        std::this_thread::sleep_for(5ms);
      }
    }
    ASSERT_EQ(count, 0) << "job results missing";
  }

  std::vector<json> calls_sent() const {
    std::vector<json> out;
    for (const test::RecordedRequest& r : daemon.requests())
      if (r.method == "POST" && r.path == "/api/v1/ha/call") out.push_back(json::parse(r.body));
    return out;
  }
};

// One colour field per lamp, by its colour mode: Home Assistant refuses a
// turn_on with two of them (and so a whole scenario captured with both).
TEST(HaScenariosLive, CapturedByColourModeAndRunWithoutARefusal) {
  LiveScenarios page;
  refresh_ha_states(page.f.app, page.f.clock.now());
  page.apply_results<JobMsg::HaStates>(1);
  ASSERT_EQ(page.f.app.ha.entities.size(), 4u) << page.f.app.ha.states_error;

  page.f.app.ha.scenarios_open = true;
  page.f.app.ha.new_scenario = "Evening";
  page.frames(2);
  page.tap("capture current lights");
  page.apply_results<JobMsg::HaPresets>(1);
  const json stored = json::parse(page.daemon.last("POST", "/api/v1/ha/presets")->body).at("presets").at(1);
  EXPECT_EQ(stored.at("actions"),
            (json{{{"entity_id", "light.white"}, {"service", "turn_on"}, {"data", {{"brightness_pct", 50}, {"color_temp_kelvin", 2700}}}},
                  {{"entity_id", "light.red"}, {"service", "turn_on"}, {"data", {{"brightness_pct", 100}, {"hs_color", {0.0, 100.0}}}}},
                  {{"entity_id", "light.strip"},
                   {"service", "turn_on"},
                   {"data", {{"brightness_pct", 20}, {"rgbw_color", {10, 20, 30, 200}}}}}}));
  ASSERT_EQ(page.f.app.ha.presets.size(), 2u) << "the daemon's reply holds the capture";

  struct Run {
    const char* row;
    std::map<std::string, json> data;  // of the call sent for each lamp (each its own job)
  };
  const Run runs[] = {
      {"Evening · 3",
       {{"light.white", {{"brightness_pct", 50}, {"color_temp_kelvin", 2700}}},
        {"light.red", {{"brightness_pct", 100}, {"hs_color", {0.0, 100.0}}}},
        {"light.strip", {{"brightness_pct", 20}, {"rgbw_color", {10, 20, 30, 200}}}}}},
      {"Old · 1", {{"light.white", {{"brightness_pct", 40}, {"color_temp_kelvin", 2700}}}}},
  };
  for (const Run& run : runs) {
    page.daemon.clear_requests();
    page.frames(1);
    page.tap(run.row);
    page.apply_results<JobMsg::HaCall>(static_cast<int>(run.data.size()));
    ASSERT_TRUE(page.f.app.toast);
    EXPECT_EQ(page.f.app.toast->kind, ToastKind::Info) << run.row << ": " << page.f.app.toast->text;
    std::map<std::string, json> sent;
    for (const json& call : page.calls_sent()) sent[call.at("target").at("entity_id")] = call.at("data");
    EXPECT_EQ(sent, run.data) << run.row;
  }
}

// With an own server as the source the lists can never come from the
// computer, and without an active computer they have nowhere to go.
TEST(HaScenariosFrames, EditsWithoutAComputerPathSayNoComputer) {
  struct Case {
    const char* what;
    bool computer;  // a paired, active computer besides the own server
    const char* button;
    const char* job;
  };
  const Case cases[] = {
      {"no computer", false, "capture current lights", "ha_presets"},
      {"no computer", false, "add", "ha_categories"},
      {"an own server", true, "capture current lights", "ha_presets"},
      {"an own server", true, "add", "ha_categories"},
  };
  for (const Case& c : cases) {
    DeckConfig config = c.computer ? test::AppFixture::with_host() : DeckConfig{};
    config.ha_instances = {HaInstance{"s1", "home", "http://ha.lan:8123", "tok1"}};
    config.ha_active = "s1";
    test::PageFrames page(draw_ha_page, ImVec2(1280, 1400), config);
    page.f.app.nav.page = Page::Ha;
    vtl::HaStates s;
    s.entities = {test::ha_entity("light.a", "on", {{"brightness", 255}})};
    s.fetched_ms = 5;
    s.connected = true;
    page.f.apply(JobMsg::HaStates{std::nullopt, s, page.f.app.ha.source});
    page.f.app.ha.categories_open = true;
    page.f.app.ha.scenarios_open = true;
    page.f.app.ha.new_category = "Kids";
    page.f.app.ha.new_scenario = "Bright";
    page.frames(2);
    page.tap(c.button);
    ASSERT_TRUE(page.f.app.toast) << c.what << ": " << c.button;
    EXPECT_EQ(page.f.app.toast->text, "no computer") << c.what << ": " << c.button;
    EXPECT_EQ(page.f.app.toast->kind, ToastKind::Error) << c.what << ": " << c.button;
    EXPECT_EQ(page.f.jobs->count(c.job), 0) << c.what << ": " << c.button;
  }
}

}  // namespace
}  // namespace vtl
