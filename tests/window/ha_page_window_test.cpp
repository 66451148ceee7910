// The Home Assistant page in the real app under SDL's offscreen driver: a
// screenshot of each state (kept as artefacts; the phone page's QR code is
// scanned from its picture), and the phone page end to end: a finger taps
// "enter from a phone", a plain HTTP client posts the fake Home Assistant's
// address and token to the page, and the deck saves the server as its
// source and polls it, with the token never printed.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "config/config_json.hpp"
#include "ha/page/categories.hpp"
#include "ha/page/ha_page.hpp"
#include "ha/page/name_edits.hpp"
#include "ha/page/page_cards.hpp"
#include "ha/page/phone_session.hpp"
#include "ha/page/scenarios.hpp"
#include "ha/page/server_form.hpp"
#include "ha/page/servers.hpp"
#include "ha/page/status.hpp"
#include "pages/page_kit.hpp"
#include "support/fake_home_assistant.hpp"
#include "support/ha_entity_sample.hpp"
#include "support/loopback_http.hpp"
#include "support/png_check.hpp"
#include "support/qr_scan.hpp"
#include "support/temp_env.hpp"
#include "support/window_script.hpp"
#include "support/window_shot.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::FakeHomeAssistant;
using test::ha_entity;

// English, opening on the Home Assistant page: a paired computer makes the
// saved page the start page; nothing listens on its port, nor on the own
// server's.
DeckConfig ha_config(bool own_server) {
  DeckConfig config = default_deck_config();
  config.lang = "en";
  config.last_page = "ha";
  config.hosts.push_back(HostConfig{.id = "desk", .name = "desk", .url = "http://127.0.0.1:9"});
  config.active_host = "desk";
  if (own_server) {
    config.ha_instances = {HaInstance{"s1", "home", "http://127.0.0.1:9", "tok"},
                           HaInstance{"s2", "cabin", "http://192.168.1.40:8123", "tok2"}};
    config.ha_active = "s1";
  }
  return config;
}

std::optional<std::string> loopback() { return "127.0.0.1"; }

void shoot(const std::string& name, bool own_server, const std::function<void(DeckApp&)>& setup) {
  test::shoot_window(name, ha_config(own_server), [&](DeckApp& app) {
    app.services.lan_address = loopback;
    setup(app);
  });
}

TEST(HaPageWindow, ScreenshotOfEachState) {
  shoot("ha-not-configured.png", false, [](DeckApp&) {});
  std::string page_address;
  shoot("ha-phone-page.png", false, [&](DeckApp& app) {
    start_phone_link(app, std::chrono::steady_clock::now());
    if (app.ha.phone) page_address = app.ha.phone->page_address();
  });
  // The code as the window drew it, quiet zone and all, scans as the address.
  const auto phone_shot = test::load_png_rgba(test::artifact_path("ha-phone-page.png"));
  ASSERT_TRUE(phone_shot);
  EXPECT_EQ(test::scan_qr_codes(phone_shot->width, phone_shot->height, phone_shot->pixels),
            std::vector<std::string>{page_address});
  shoot("ha-no-entities.png", true, [](DeckApp& app) { app.ha.states_error = "Home Assistant: HTTP 401: unauthorized"; });
  auto working = [](bool servers) {
    return [servers](DeckApp& app) {
      // The replies of the unreachable server are dropped: a newer source.
      ++app.ha.source;
      app.ha.connected = true;
      app.ha.loaded = true;
      app.ha.entities = {ha_entity("light.desk", "on", {{"brightness", 180}}), ha_entity("cover.blind", "open")};
      app.ha.categories = {HaCategory{"c1", "Evening", {"light.desk"}}, HaCategory{"c2", "Hall", {}}};
      app.ha.presets = {HaPreset{"p1", "Movie night", "", {{"light.desk", "turn_on", {{"brightness_pct", 20}}}}},
                        HaPreset{"p2", "Bright", "", {}}};
      app.ha.servers_open = servers;
      app.ha.categories_open = true;
      app.ha.scenarios_open = true;
    };
  };
  // The window is 800 px high: the servers card and the editors one at a time.
  shoot("ha-working-servers.png", true, working(true));
  shoot("ha-working-editors.png", true, working(false));
}

TEST(HaPageEndToEnd, ATokenFromAPhoneBecomesTheSource) {
  test::TempHome home;
  FakeHomeAssistant ha;
  std::future<std::string> phone;
  test::Script s;
  s.steps = {
      {"phone button", test::control_settled("enter from a phone"),
       [&](DeckApp&) { s.tap("enter from a phone"); }},
      {"page running", [](DeckApp& a) { return a.ha.phone != nullptr; },
       [&](DeckApp& a) {
         const int port = a.ha.phone->port();
         const std::string path = a.ha.phone->path();
         const std::string body = "address=" + percent_encode(ha.base()) + "&token=" + FakeHomeAssistant::kToken;
         phone = std::async(std::launch::async, [=] { return test::post_form(port, path, body); });
       }},
      {"polled the new source", [](DeckApp& a) { return !a.config.ha_active.empty() && !a.ha.entities.empty(); },
       [](DeckApp&) {}},
  };
  DeckConfig config = default_deck_config();
  config.lang = "en";
  DeckRunHooks hooks;
  hooks.started = [&](DeckApp& app) {
    app.services.lan_address = loopback;
    open_page(app, Page::Ha, std::chrono::steady_clock::now());
  };
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  const std::string out = test::captured_output(home, [&] { ASSERT_EQ(run_deck(WindowOptions{}, config, hooks), 0); });
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
  ASSERT_TRUE(phone.valid());
  EXPECT_TRUE(phone.get().starts_with("HTTP/1.1 200"));

  auto saved = read_deck_config(test::read_file(home.config_home() / "vantilane/deck.json"));
  ASSERT_TRUE(saved.ok()) << saved.error();
  ASSERT_EQ(saved->ha_instances.size(), 1u);
  EXPECT_EQ(saved->ha_instances[0].url, ha.base());
  EXPECT_EQ(saved->ha_instances[0].token, FakeHomeAssistant::kToken);
  EXPECT_EQ(saved->ha_active, saved->ha_instances[0].id);
  bool polled = false;
  for (const auto& r : ha.requests())
    polled |= r.path == "/api/states" && r.header("authorization") == std::string("Bearer ") + FakeHomeAssistant::kToken;
  EXPECT_TRUE(polled);
  EXPECT_EQ(out.find(FakeHomeAssistant::kToken), std::string::npos) << out;
}

}  // namespace
}  // namespace vtl
