// Home Assistant cards in the real window as a hand uses them, against the
// fake Home Assistant: a select's drop-down shows its options whole and a
// tap on an option's words chooses it; a slider dragged while the states
// polls give another card a slider before it keeps the drag and sends once
// where the finger lifted; a tap whose press and release straddle an
// entity appearing before the pressed one acts once, on what was pressed;
// a call the server refuses leaves its card showing the server's state in
// the frame that shows the refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "config/config_json.hpp"
#include "pages/page_kit.hpp"
#include "support/draw_text_probe.hpp"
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

// The server's states list was asked for this many times.
std::size_t polls(const FakeHomeAssistant& ha) {
  std::size_t n = 0;
  for (const auto& r : ha.requests()) n += r.method == "GET" && r.path == "/api/states";
  return n;
}

const HaEntity* stored(const DeckApp& app, const std::string& id) {
  for (const HaEntity& e : app.ha.entities)
    if (e.entity_id == id) return &e;
  return nullptr;
}

// Runs the script on the Home Assistant page of the fake server.
void run_on_ha_page(DeckConfig config, test::Script& s) {
  DeckRunHooks hooks;
  hooks.started = [](DeckApp& app) { open_page(app, Page::Ha, Steady::now()); };
  hooks.frame_done = [&](DeckApp& app) {
    s.frame(app);
    request_repaint_after(30);
  };
  ASSERT_EQ(run_deck(WindowOptions{}, std::move(config), hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
}
void run_on_ha_page(const FakeHomeAssistant& ha, test::Script& s) { run_on_ha_page(own_server(ha.base()), s); }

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

// A at home is idle with a title and no volume yet; B plays at 0.2. The
// finger takes B's knob and drags it slowly toward 80 % over two states
// polls, while someone at home starts A, whose card gains a volume slider
// before B's in the frame.
TEST(HaCardsWindow, AVolumeDragHoldsWhileAnotherPlayerGainsASliderBeforeIt) {
  test::TempHome home;
  FakeHomeAssistant ha;
  const auto player = [](const char* id, const char* name, const char* state, json extra) {
    json attributes = {{"friendly_name", name}, {"media_title", "Morning news"}};
    attributes.update(extra);
    return entity(id, state, attributes);
  };
  ha.set_states(json::array({player("media_player.a_speaker", "A speaker", "idle", json::object()),
                             player("media_player.b_speaker", "B speaker", "playing", {{"volume_level", 0.2}})})
                    .dump());
  const char* b_volume = "media_player.b_speaker volume";
  std::optional<ImRect> track;
  ImVec2 finger;
  std::size_t polls_at_press = 0;
  // Moves the finger a few points toward `fraction` of B's track; true
  // once it is there.
  const auto slide_to = [&](float fraction) {
    const float x = track->Min.x + fraction * track->GetWidth();
    finger.x = finger.x < x ? std::min(finger.x + 4.0f, x) : x;
    test::push_finger(SDL_FINGERMOTION, finger);
    return finger.x == x;
  };
  test::Script s;
  s.steps = {
      {"B's slider drawn", test::control_settled(b_volume),
       [&](DeckApp&) {
         track = control_rect(b_volume);
         finger = ImVec2(track->Min.x + 0.2f * track->GetWidth(), track->GetCenter().y);
         polls_at_press = polls(ha);
         test::push_finger(SDL_FINGERDOWN, finger);
       }},
      {"half way", [&](DeckApp&) { return slide_to(0.5f); },
       [&](DeckApp&) {
         ha.set_states(json::array({player("media_player.a_speaker", "A speaker", "playing", {{"volume_level", 0.5}}),
                                    player("media_player.b_speaker", "B speaker", "playing", {{"volume_level", 0.2}})})
                           .dump());
       }},
      {"A's slider before B's",
       [&](DeckApp& app) {
         slide_to(0.55f);
         return polls(ha) > polls_at_press && stored(app, "media_player.a_speaker")->attributes.contains("volume_level") &&
                control_rect("media_player.a_speaker volume").has_value();
       },
       [](DeckApp&) {}},
      {"at 80 %", [&](DeckApp&) { return slide_to(0.8f); }, [&](DeckApp&) { polls_at_press = polls(ha); }},
      {"a second poll with the finger held",
       [&](DeckApp&) {
         test::push_finger(SDL_FINGERMOTION, finger);
         return polls(ha) > polls_at_press;
       },
       [&](DeckApp&) { test::push_finger(SDL_FINGERUP, finger); }},
      {"sent", [&](DeckApp&) { return !posted(ha, "/api/services/media_player/volume_set").empty(); },
       [&](DeckApp&) { polls_at_press = polls(ha); }},
      {"a poll after the call", [&](DeckApp&) { return polls(ha) > polls_at_press; }, [](DeckApp&) {}},
  };
  s.deadline = Steady::now() + std::chrono::seconds(90);
  run_on_ha_page(ha, s);
  EXPECT_EQ(posted(ha, "/api/services/media_player/volume_set"),
            std::vector<json>{json({{"entity_id", "media_player.b_speaker"}, {"volume_level", 0.8}})})
      << "exactly one call, for B, with the value where the finger lifted";
}

// The finger presses the kettle's button; before it lifts, a poll brings a
// boiler that sorts before the kettle and takes the kettle's place under the
// still finger.
TEST(HaCardsWindow, ATapActsOnWhatWasPressedWhenAnEntityAppearsBeforeIt) {
  test::TempHome home;
  FakeHomeAssistant ha;
  const json kettle = entity("switch.kettle", "off", {{"friendly_name", "Kettle"}});
  ha.set_states(json::array({kettle}).dump());
  ImVec2 finger;
  std::size_t polls_at_press = 0;
  test::Script s;
  s.steps = {
      {"kettle drawn", test::control_settled("switch.kettle pill"),
       [&](DeckApp&) {
         finger = control_rect("switch.kettle pill")->GetCenter();
         polls_at_press = polls(ha);
         test::push_finger(SDL_FINGERDOWN, finger);
         ha.set_states(json::array({entity("switch.a_boiler", "off", {{"friendly_name", "A boiler"}}), kettle}).dump());
       }},
      {"the boiler before the kettle, under the finger",
       [&](DeckApp& app) {
         const auto boiler = control_rect("switch.a_boiler pill");
         return polls(ha) > polls_at_press && stored(app, "switch.a_boiler") && boiler && boiler->Contains(finger);
       },
       [&](DeckApp&) { test::push_finger(SDL_FINGERUP, finger); }},
      {"sent", [&](DeckApp&) { return !posted(ha, "/api/services/homeassistant/turn_on").empty(); },
       [&](DeckApp&) { polls_at_press = polls(ha); }},
      {"a poll after the call", [&](DeckApp&) { return polls(ha) > polls_at_press; }, [](DeckApp&) {}},
  };
  run_on_ha_page(ha, s);
  EXPECT_EQ(posted(ha, "/api/services/homeassistant/turn_on"), std::vector<json>{json({{"entity_id", "switch.kettle"}})})
      << "one call, for the kettle that was pressed";
}

// Three calls a real server refuses with its 500 page: the kettle's device
// stopped answering; the television can be turned on but not off; the blind
// only takes a position, so the one button's "open" raises. Each tap shows
// what it asked for at once; when the refusal's toast is drawn, the card in
// that same frame shows the server's state again: the kettle's pill offers
// "turn on", the television is on, the blind's button offers "open" (its
// memory of being sent to open is gone).
TEST(HaCardsWindow, ARefusedCallsCardShowsTheServersStateWhenTheRefusalShows) {
  test::TempHome home;
  FakeHomeAssistant ha;
  ha.set_states(json::array({entity("switch.kettle", "off", {{"friendly_name", "Kettle"}}),
                             entity("media_player.tv", "on", {{"friendly_name", "TV"}, {"supported_features", 128}}),
                             entity("cover.blind", "closed",
                                    {{"friendly_name", "Blind"}, {"supported_features", 4}, {"current_position", 0}})})
                    .dump());
  ha.set_areas({{"kitchen", "Kitchen", {"switch.kettle"}}, {"lounge", "Lounge", {"media_player.tv"}},
                {"bedroom", "Bedroom", {"cover.blind"}}});
  ha.set_entity_state("cover.blind", "closed");
  ha.set_unreachable("switch.kettle");
  DeckConfig config = own_server(ha.base());
  config.cover_one_button = true;

  // What the frame in progress draws: inside a control, or anywhere.
  const auto shows_in = [](const char* control, const char* text) {
    const auto box = control_rect(control);
    return box && !test::find_drawn_glyphs(test::glyphs_drawn_within(*box), text).empty();
  };
  const auto shows = [](const char* text) {
    const ImRect screen(ImVec2(0, 0), ImGui::GetIO().DisplaySize);
    return !test::find_drawn_glyphs(test::glyphs_drawn_within(screen), text).empty();
  };
  Steady::time_point tapped;
  const auto refusal_shown = [&](DeckApp& app) {
    return app.toast && app.toast->shown_at >= tapped &&
           app.toast->text.find(FakeHomeAssistant::kServerTrouble) != std::string::npos &&
           !test::find_drawn_glyphs(test::glyphs_drawn_in_window("##toast"), "Server got itself in trouble").empty();
  };
  // Each control, and what its card shows of the server's state: before
  // the tap and again in the frame that draws the refusal.
  struct Refusal {
    const char* control;
    std::function<void(const char* when)> shows_server_state;
  };
  const Refusal refusals[] = {
      {"switch.kettle pill",
       [&](const char* when) {
         EXPECT_TRUE(shows_in("switch.kettle pill", "turn on")) << when << ": the kettle is off";
         EXPECT_FALSE(shows_in("switch.kettle pill", "turn off")) << when;
         EXPECT_TRUE(shows("Kitchen · off")) << when;
       }},
      {"media_player.tv power",
       [&](const char* when) {
         EXPECT_TRUE(shows("Lounge · on")) << when << ": the television is on";
         EXPECT_FALSE(shows("Lounge · off")) << when;
       }},
      {"cover.blind step",
       [&](const char* when) {
         EXPECT_TRUE(shows_in("cover.blind step", "open")) << when << ": the blind is closed and still";
         EXPECT_FALSE(shows_in("cover.blind step", "stop")) << when;
       }},
  };
  test::Script s;
  for (const Refusal& r : refusals) {
    s.steps.push_back({r.control, test::scrolled_into_view(r.control), [&](DeckApp&) {
                         r.shows_server_state("before the tap");
                         tapped = Steady::now();
                         s.tap(r.control);
                       }});
    s.steps.push_back({"its refusal", refusal_shown, [&](DeckApp&) { r.shows_server_state("when refused"); }});
  }
  run_on_ha_page(std::move(config), s);
  EXPECT_EQ(posted(ha, "/api/services/homeassistant/turn_on"), std::vector<json>{json({{"entity_id", "switch.kettle"}})});
  EXPECT_EQ(posted(ha, "/api/services/homeassistant/turn_off"),
            std::vector<json>{json({{"entity_id", "media_player.tv"}})});
  EXPECT_EQ(posted(ha, "/api/services/cover/open_cover"), std::vector<json>{json({{"entity_id", "cover.blind"}})});
}

}  // namespace
}  // namespace vtl
