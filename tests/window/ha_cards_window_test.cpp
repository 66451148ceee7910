// Home Assistant cards in the real window as a hand uses them, against the
// fake Home Assistant: a select's drop-down shows its options whole and a
// tap on an option's words chooses it.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "config/config_json.hpp"
#include "pages/page_kit.hpp"
#include "support/fake_home_assistant.hpp"
#include "support/temp_env.hpp"
#include "support/window_script.hpp"

namespace vtl {
namespace {

using test::FakeHomeAssistant;
using nlohmann::json;
using Steady = std::chrono::steady_clock;

DeckConfig own_server(const std::string& url) {
  DeckConfig config = default_deck_config();
  config.lang = "en";
  config.ha_instances = {HaInstance{"s1", "home", url, FakeHomeAssistant::kToken}};
  config.ha_active = "s1";
  return config;
}

json entity(const std::string& id, const std::string& state, json attributes) {
  return {{"entity_id", id}, {"state", state}, {"attributes", std::move(attributes)}};
}

// The service calls the server received for `path`, as posted.
std::vector<json> posted(const FakeHomeAssistant& ha, const std::string& path) {
  std::vector<json> out;
  for (const auto& r : ha.requests())
    if (r.method == "POST" && r.path == path) out.push_back(json::parse(r.body, nullptr, false));
  return out;
}

// Runs the script on the Home Assistant page of the fake server.
void run_on_ha_page(const FakeHomeAssistant& ha, test::Script& s) {
  DeckRunHooks hooks;
  hooks.started = [](DeckApp& app) { open_page(app, Page::Ha, Steady::now()); };
  hooks.frame_done = [&](DeckApp& app) {
    s.frame(app);
    request_repaint_after(30);
  };
  ASSERT_EQ(run_deck(WindowOptions{}, own_server(ha.base()), hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
}

TEST(HaCardsWindow, ASelectShowsItsOptionsWholeAndATapOnOneChoosesIt) {
  test::TempHome home;
  FakeHomeAssistant ha;
  const std::vector<std::string> options = {"Day", "Night", "Movie night", "Away for the weekend"};
  ha.set_states(json::array({entity("input_select.house_mode", "Day", {{"friendly_name", "House mode"}, {"options", options}})})
                    .dump());
  const std::string longest = "input_select.house_mode option Away for the weekend";
  float text_width = 0;
  test::Script s;
  s.steps = {
      {"select drawn", test::control_settled("input_select.house_mode select"),
       [&](DeckApp&) { s.tap("input_select.house_mode select"); }},
      {"options open", test::control_settled(longest.c_str()),
       [&](DeckApp&) {
         for (const std::string& o : options) {
           const auto r = control_rect("input_select.house_mode option " + o);
           ASSERT_TRUE(r) << o;
           // Measured at the smallest size a list's text is drawn at.
           EXPECT_GE(r->GetWidth(), label_width(o, 11)) << o << " shows whole";
         }
         text_width = label_width("Away for the weekend", 11);
         // Where the finger meets the words: well into the option's text.
         const auto r = *control_rect(longest);
         const ImVec2 at(r.Min.x + text_width * 0.8f, r.GetCenter().y);
         test::push_finger(SDL_FINGERDOWN, at);
         s.lift_at = at;
       }},
      {"chosen", [&](DeckApp&) { return !posted(ha, "/api/services/input_select/select_option").empty(); },
       [](DeckApp&) {}},
  };
  run_on_ha_page(ha, s);
  EXPECT_EQ(posted(ha, "/api/services/input_select/select_option"),
            std::vector<json>{json({{"entity_id", "input_select.house_mode"}, {"option", "Away for the weekend"}})});
}

}  // namespace
}  // namespace vtl
