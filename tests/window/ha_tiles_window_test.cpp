// The Home Assistant tiles in the real app under SDL's offscreen driver: a
// screenshot of the working page with a home of 45 entities (kept as an
// artefact), and end to end against the fake Home Assistant: a finger taps
// a light's power button, the call goes out, the tile shows the new state
// at once and falls back to the reported one when the server never
// confirms it; a call the server refuses with its plain error page shows a
// toast whose lines stay apart.
#define IMGUI_DEFINE_MATH_OPERATORS
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "config/config_json.hpp"
#include "ha/cards/card_calls.hpp"
#include "ha/cards/card_values.hpp"
#include "ha/cards/light_model.hpp"
#include "ha/ha_state.hpp"
#include "ha/tiles/tile_edits.hpp"
#include "ha/tiles/tile_page.hpp"
#include "ha/tiles/view_model.hpp"
#include "pages/page_kit.hpp"
#include "support/draw_text_probe.hpp"
#include "support/fake_home_assistant.hpp"
#include "support/ha_home_fixture.hpp"
#include "support/png_check.hpp"
#include "support/temp_env.hpp"
#include "support/window_script.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::FakeHomeAssistant;
using Steady = std::chrono::steady_clock;

DeckConfig own_server(const std::string& url, const std::string& token) {
  DeckConfig config = default_deck_config();
  config.lang = "en";
  config.ha_instances = {HaInstance{"s1", "home", url, token}};
  config.ha_active = "s1";
  return config;
}

const HaEntity* find(const std::vector<HaEntity>& entities, const std::string& id) {
  for (const HaEntity& e : entities)
    if (e.entity_id == id) return &e;
  return nullptr;
}

TEST(HaTilesWindow, ScreenshotOfTheWorkingPage) {
  test::TempHome home;
  const fs::path png = fs::path(VTL_TEST_BUILD_DIR) / "artifacts" / "ha-tiles.png";
  fs::create_directories(png.parent_path());
  fs::remove(png);
  WindowOptions opts;
  opts.max_frames = 8;
  opts.screenshot = png;
  DeckRunHooks hooks;
  hooks.started = [&](DeckApp& app) {
    open_page(app, Page::Ha, Steady::now());
    ++app.ha.source;  // the unreachable server's replies are dropped
    app.ha.connected = true;
    app.ha.loaded = true;
    app.ha.entities = test::ha_home_entities();
  };
  ASSERT_EQ(run_deck(opts, own_server("http://127.0.0.1:9", "tok"), hooks), 0);
  const auto shot = test::summarize_png(png);
  ASSERT_TRUE(shot) << "no screenshot at " << png;
  EXPECT_GT(shot->sampled_colours, 3u);
}

// A category tab: each card header ends with the category menu, move up,
// move down and the star.
TEST(HaTilesWindow, ScreenshotOfACategoryTab) {
  test::TempHome home;
  const fs::path shot = test::fresh_shot("ha-card-header.png");
  test::Script s;
  s.steps = {{"card header", test::control_settled("light.bed menu"), [](DeckApp&) {}}, test::screenshot_step(shot)};
  DeckRunHooks hooks;
  hooks.started = [&](DeckApp& app) {
    open_page(app, Page::Ha, Steady::now());
    HaState& ha = app.ha;
    ++ha.source;  // the unreachable server's replies are dropped
    ha.connected = true;
    ha.loaded = true;
    ha.entities = test::ha_home_entities();
    ha.categories = {HaCategory{"c1", "Evening", {"light.bed", "light.strip", "switch.kettle"}}};
    const auto views = ha_page_views({ha.entities, ha.areas, ha.views, ha.categories, {}, false}, UiLang::English);
    for (std::size_t i = 0; i < views.size(); ++i)
      if (views[i].kind == HaViewKind::Category) ha.view_index = i;
  };
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  ASSERT_EQ(run_deck(WindowOptions{}, own_server("http://127.0.0.1:9", "tok"), hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
  test::expect_screenshot(shot);
}

TEST(HaTilesEndToEnd, ATapShowsAtOnceAndFallsBackWithoutConfirmation) {
  test::TempHome home;
  FakeHomeAssistant ha;
  ha.set_states(test::ha_home_states_json());
  ha.set_areas(test::ha_home_areas());
  std::optional<Steady::time_point> tapped, shown, posted, fell_back;
  std::string state_after_fallback;
  test::Script s;
  s.steps = {
      {"light tile drawn", test::control_settled("light.desk power"),
       [&](DeckApp&) {
         s.tap("light.desk power");
         tapped = Steady::now();
       }},
      {"pending state", [](DeckApp& a) { return a.ha.pending.states.count("light.desk") > 0; },
       [&](DeckApp&) { shown = Steady::now(); }},
      {"call sent",
       [&](DeckApp&) {
         for (const auto& r : ha.requests())
           if (r.method == "POST" && r.path == "/api/services/homeassistant/turn_on") return true;
         return false;
       },
       [&](DeckApp&) { posted = Steady::now(); }},
      {"fallen back", [](DeckApp& a) { return a.ha.pending.states.count("light.desk") == 0; },
       [&](DeckApp& a) {
         fell_back = Steady::now();
         if (const HaEntity* e = find(a.ha.entities, "light.desk")) state_after_fallback = e->state;
       }},
  };
  DeckRunHooks hooks;
  hooks.started = [&](DeckApp& app) { open_page(app, Page::Ha, Steady::now()); };
  hooks.frame_done = [&](DeckApp& app) {
    s.frame(app);
    if (s.next == s.steps.size()) return request_close();
    request_repaint_after(30);
  };
  const std::string out = test::captured_output(home, [&] {
    ASSERT_EQ(run_deck(WindowOptions{}, own_server(ha.base(), FakeHomeAssistant::kToken), hooks), 0);
  });
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
  ASSERT_TRUE(tapped && shown && fell_back);
  EXPECT_LT(*shown - *tapped, 1s) << "the tile changes in the frames right after the tap";
  EXPECT_GE(*fell_back - *tapped, 5s) << "an unconfirmed state shows for up to 6 s";
  EXPECT_EQ(state_after_fallback, "off");
  int calls = 0;
  for (const auto& r : ha.requests())
    if (r.method == "POST" && r.path == "/api/services/homeassistant/turn_on") {
      ++calls;
      EXPECT_EQ(nlohmann::json::parse(r.body), nlohmann::json({{"entity_id", "light.desk"}}));
    }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(out.find(FakeHomeAssistant::kToken), std::string::npos) << out;
}

// A fan that can be turned on and off but has no speeds: a real server
// raises on set_percentage and answers with its web server's plain page.
// Its lines ("500 Internal Server Error", a blank line, "Server got itself
// in trouble") reach the toast; drawn on one line, the break is one space.
TEST(HaTilesEndToEnd, ARefusedCallsToastKeepsTheServersLinesApart) {
  test::TempHome home;
  FakeHomeAssistant ha;
  ha.set_states(nlohmann::json::array({{{"entity_id", "fan.ceiling"},
                                        {"state", "on"},
                                        {"attributes",
                                         {{"friendly_name", "Ceiling fan"},
                                          {"percentage", 50},
                                          {"supported_features", 48}}}}})
                    .dump());
  std::vector<test::DrawnGlyph> toast;
  ImVec2 knob;
  const auto always = [](DeckApp&) { return true; };
  test::Script s;
  s.steps = {
      {"fan card drawn", test::control_settled("fan.ceiling speed"),
       [&](DeckApp&) {
         knob = control_rect("fan.ceiling speed")->GetCenter();  // at 50 %
         test::push_finger(SDL_FINGERDOWN, knob);
       }},
      // The finger slides right over two frames and lifts there.
      {"held", always, [&](DeckApp&) { test::push_finger(SDL_FINGERMOTION, knob + ImVec2(30, 0)); }},
      {"slid", always,
       [&](DeckApp&) {
         test::push_finger(SDL_FINGERMOTION, knob + ImVec2(60, 0));
         s.lift_at = knob + ImVec2(60, 0);
       }},
      {"refusal toast drawn",
       [&](DeckApp& a) {
         if (!a.toast || a.toast->text.find("Server got itself in trouble") == std::string::npos) return false;
         toast = test::glyphs_drawn_in_window("##toast");
         return !test::find_drawn_glyphs(toast, "Server got itself in trouble").empty();
       },
       [](DeckApp&) {}},
  };
  DeckRunHooks hooks;
  hooks.started = [&](DeckApp& app) { open_page(app, Page::Ha, Steady::now()); };
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  ASSERT_EQ(run_deck(WindowOptions{}, own_server(ha.base(), FakeHomeAssistant::kToken), hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
  ASSERT_TRUE(ha.server().last("POST", "/api/services/fan/set_percentage"));

  // "Server Error" holds one space after its 'r'; the broken line's "Error"
  // and "Server" meet after an 'r' too.
  const auto first = test::find_drawn_glyphs(toast, "Internal Server Error");
  const auto second = test::find_drawn_glyphs(toast, "Server got itself in trouble");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  const test::DrawnGlyph& server_r = first[13];
  const test::DrawnGlyph& error_e = first[14];
  const test::DrawnGlyph& error_r = first.back();
  const test::DrawnGlyph& server_s = second.front();
  ASSERT_EQ(server_r.cp, U'r');
  ASSERT_EQ(error_e.cp, U'E');
  if (server_s.min.y >= error_r.max.y) return;  // a line of its own
  const float space = error_e.min.x - server_r.max.x;
  const float joint = server_s.min.x - error_r.max.x;
  EXPECT_GT(space, 1.0f);
  EXPECT_NEAR(joint, space, 1.0f) << "the server's lines are joined by " << joint << " px, one space is " << space;
}

}  // namespace
}  // namespace vtl
