// The real app under SDL's offscreen driver, driven by synthetic finger
// taps through the window's input path: it finds a fake daemon on
// 127.0.0.1 (the scan probes only that port), pairs with its password and
// shows the computer online.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "app/deck_app.hpp"
#include "app/osk.hpp"
#include "app/window.hpp"
#include "config/config_json.hpp"
#include "theme/hand.hpp"
#include "link/computer_link.hpp"
#include "pages/page_kit.hpp"
#include "support/fake_daemon.hpp"
#include "support/png_check.hpp"
#include "support/temp_env.hpp"
#include "support/window_script.hpp"

namespace vtl {
namespace {

// Returns null while the keyboard has no "done" key among its hits. The pointer leads into
// `kb.hits`, so use it within the same frame and look it up again in the next.
const KeyHit* done_key(const KeyboardState& kb) {
  for (const KeyHit& h : kb.hits)
    if (h.action == KeyAction::Done) return &h;
  return nullptr;
}

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// `http_port` is where the app will talk to the computer, not the port the probe goes to. Name and
// id are put into the JSON unescaped, so they must not hold quotes or backslashes.
std::string discovery_reply(int http_port, const std::string& name = "studio", const std::string& id = "d-1234") {
  return R"({"magic":"VANTILANE1?","name":")" + name + R"(","daemon_id":")" + id +
         R"(","version":"0.7.7","port":)" + std::to_string(http_port) + R"(,"setup_done":true})";
}

// Returns a function that builds the options whenever it is called; port and window are copied
// into it, so it can outlive this call. A longer `window` keeps a scan open longer, which the test
// with the held finger relies on.
std::function<ProbeOptions()> loopback_probe(int port, std::chrono::milliseconds window = 300ms) {
  return [port, window] {
    ProbeOptions o;
    o.targets = {{"127.0.0.1", static_cast<std::uint16_t>(port)}};
    o.window = window;
    o.receive_timeout = 50ms;
    return o;
  };
}

DeckConfig english_config() {
  DeckConfig config = default_deck_config();
  config.lang = "en";
  return config;
}

TEST(LinkEndToEnd, DiscoverPairAndSeeTheComputerOnline) {
  test::TempHome home;
  test::FakeDaemon daemon;
  // The app is never given this token by the test. It must come from pairing and then appear in
  // the status request and in the saved config.
  daemon.require_token("tok-secret");
  daemon.discovery_replies({discovery_reply(daemon.port())});

  test::Script s;
  auto shown = test::control_settled;
  s.steps = {
      {"scan button", shown("scan the network"), [&](DeckApp&) { s.tap("scan the network"); }},
      {"found computer", shown("choose"), [&](DeckApp&) { s.tap("choose"); }},
      {"password field", shown("##pair_password"), [&](DeckApp&) { s.tap("##pair_password"); }},
      {"field focused", [](DeckApp&) { return ImGui::GetIO().WantTextInput; }, [](DeckApp&) { test::push_text("s3cr3t"); }},
      // The on-screen keyboard stands over the page: "done" first, as a person would.
      {"password typed", [](DeckApp& a) { return a.link.pair_password == "s3cr3t" && done_key(a.keyboard); },
       [](DeckApp& a) {
         // The step's condition has just found the key in this same frame, so the pointer is not
         // null here.
         const ImVec2 at = done_key(a.keyboard)->rect.GetCenter();
         test::push_finger(SDL_FINGERDOWN, at);
         test::push_finger(SDL_FINGERUP, at);
       }},
      {"keyboard closed",
       [settled = test::control_settled("connect")](DeckApp& a) mutable { return !a.keyboard.open && settled(a); },
       [&](DeckApp&) { s.tap("connect"); }},
      {"online at home",
       [](DeckApp& a) {
         return a.nav.page == Page::Home && a.link.computer_status &&
                active_computer_online(a, std::chrono::steady_clock::now());
       },
       [](DeckApp&) {}},
  };

  DeckConfig config = english_config();
  WindowOptions opts;
  DeckRunHooks hooks;
  // Set before the first step can tap the scan button, so the scan goes to the fake daemon's port
  // on loopback only.
  hooks.started = [&](DeckApp& app) { app.services.discovery_probe = loopback_probe(daemon.discovery_port()); };
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  ASSERT_EQ(run_deck(opts, config, hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();

  // Compares the whole list, so a second probe would fail as well as a wrong one.
  EXPECT_EQ(daemon.probes(), std::vector<std::string>{"VANTILANE1?"});
  auto pair = daemon.last("POST", "/api/v1/pair");
  ASSERT_TRUE(pair);
  EXPECT_EQ(nlohmann::json::parse(pair->body).at("password"), "s3cr3t");
  auto status = daemon.last("GET", "/api/v1/status");
  ASSERT_TRUE(status);
  // Shows that the token was taken into use after pairing, not merely stored.
  EXPECT_EQ(status->header("authorization"), "Bearer tok-secret");

  const fs::path file = home.config_home() / "vantilane/deck.json";
  struct stat st{};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits from the mode. Only the owner may read or write the file,
  // because it holds the token.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string text = test::read_file(file);
  auto saved = read_deck_config(text);
  ASSERT_TRUE(saved.ok()) << saved.error();
  ASSERT_EQ(saved->hosts.size(), 1u);
  EXPECT_EQ(saved->hosts[0].id, "d-1234");
  EXPECT_EQ(saved->hosts[0].token, "tok-secret");
  EXPECT_EQ(saved->hosts[0].url, daemon.base());
  EXPECT_EQ(saved->active_host, "d-1234");
  // Searches the raw text rather than the parsed config, so the password would be found under any
  // key.
  EXPECT_EQ(text.find("s3cr3t"), std::string::npos) << "the password is never saved";
}

// The pairing form is open and a scan is out. A finger holds a control of
// the form; the computers the scan finds come in above the form, moving the
// control away from under the still finger. The lift acts once, on the
// control pressed, and on nothing that moved under the finger.
TEST(LinkWindow, ScanAnswerWhileAFormControlIsHeld) {
  // `acted` tells from the app's state whether the control has done its work. It is asked twice:
  // it must be false while the finger is down and true after the lift.
  struct Case {
    const char* control;
    std::function<bool(const DeckApp&)> acted;
  };
  // Both look at the same two flags: "cancel" must close the form, while "##pair_show" must leave
  // it open and only reveal the password.
  const Case cases[] = {
      {"cancel", [](const DeckApp& a) { return !a.link.pair_form_open && !a.link.pair_show_password; }},
      {"##pair_show", [](const DeckApp& a) { return a.link.pair_form_open && a.link.pair_show_password; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    test::TempHome home;
    test::FakeDaemon daemon;
    // Both replies come from one daemon and name the same port; the differing names and ids let
    // them count as two computers.
    daemon.discovery_replies({discovery_reply(daemon.port(), "attic", "d-1"), discovery_reply(daemon.port(), "basement", "d-2")});
    // Keeps the point of the press for the later steps, since by the lift the control's own
    // rectangle lies elsewhere.
    auto press = std::make_shared<ImVec2>();
    test::Script s;
    s.steps = {
        {"add computer", test::control_settled("+ add computer"), [&](DeckApp&) { s.tap("+ add computer"); }},
        {"scan", [settled = test::control_settled("scan the network")](DeckApp& a) mutable {
           return a.link.pair_form_open && settled(a);
         },
         [&](DeckApp&) { s.tap("scan the network"); }},
        {"form shown, scan out",
         [settled = test::control_settled(c.control)](DeckApp& a) mutable { return settled(a) && a.link.scan_in_flight; },
         [&](DeckApp&) {
           *press = control_rect(c.control)->GetCenter();
           // Only the press is sent. The lift waits until both computers are drawn, and the step
           // after this one makes sure that a button really owns the finger.
           test::push_finger(SDL_FINGERDOWN, *press);
         }},
        {"held", [](DeckApp&) { return held_by_hand().owner == HandOwner::Button; }, [](DeckApp&) {}},
        {"found computers above",
         [settled = test::control_settled("choose")](DeckApp& a) mutable {
           return a.link.found_computers.size() == 2 && settled(a);
         },
         [&](DeckApp& a) {
           // The control's top edge is now below the finger, so the point pressed no longer lies
           // on it. Without this check the test could pass with a layout that never moved.
           EXPECT_GT(control_rect(c.control)->Min.y, press->y) << "the list moved the control down";
           EXPECT_FALSE(c.acted(a)) << "nothing acts before the lift";
           // Lifts at the old point, where something else may now lie.
           test::push_finger(SDL_FINGERUP, *press);
         }},
        {"let go", [](DeckApp&) { return !held_by_hand().down; }, [](DeckApp&) {}},
        {"settled after the lift", [frames = 0](DeckApp&) mutable { return ++frames > 2; },
         [&](DeckApp& a) {
           EXPECT_TRUE(c.acted(a));
           // Nothing else took the lift: no computer chosen, no pairing tried.
           EXPECT_TRUE(a.link.pair_address.empty()) << a.link.pair_address;
           EXPECT_TRUE(a.link.pair_message.empty()) << a.link.pair_message;
           EXPECT_FALSE(a.link.pair_in_flight);
           EXPECT_EQ(a.nav.page, Page::Computers);
         }},
    };
    DeckRunHooks hooks;
    // With 2500 ms the scan is still out when the form has settled and the finger goes down; the
    // default 300 ms could be over before that.
    hooks.started = [&](DeckApp& app) { app.services.discovery_probe = loopback_probe(daemon.discovery_port(), 2500ms); };
    hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
    ASSERT_EQ(run_deck(WindowOptions{}, english_config(), hooks), 0);
    ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
    // The daemon's side of the same rule: neither a pairing nor a ping ever reached it.
    EXPECT_FALSE(daemon.last("POST", "/api/v1/pair"));
    EXPECT_FALSE(daemon.last("GET", "/api/v1/ping"));
  }
}

// Runs the app for a few frames from `config` and keeps the last frame as
// artifacts/<name>.
void keep_screenshot(const std::string& name, const DeckConfig& config, const DeckRunHooks& hooks) {
  test::TempHome home;
  const fs::path png = fs::path(VTL_TEST_BUILD_DIR) / "artifacts" / name;
  fs::create_directories(png.parent_path());
  // A picture left by an earlier run would otherwise pass the checks below even if this run saved
  // none.
  fs::remove(png);
  WindowOptions opts;
  // The frame limit ends the run, as no script closes the window here.
  opts.max_frames = 8;
  opts.screenshot = png;
  ASSERT_EQ(run_deck(opts, config, hooks), 0);
  auto shot = test::summarize_png(png);
  ASSERT_TRUE(shot) << "no screenshot at " << png;
  EXPECT_EQ(shot->width, 1280);
  // A blank or nearly blank frame has very few colours; more than three means that something was
  // drawn.
  EXPECT_GT(shot->sampled_colours, 3u);
}

TEST(LinkWindow, ComputersPageWithAFoundComputer) {
  DeckRunHooks hooks;
  hooks.started = [](DeckApp& app) {
    // Put straight into the state, so no scan is needed. The two entries differ in version and in
    // the flag before the address, so the picture covers both values.
    app.link.found_computers = {
        DiscoveryResponse{"VANTILANE1?", "studio", "d-1234", "0.7.7", 47830, true, "192.168.1.20"},
        DiscoveryResponse{"VANTILANE1?", "workshop", "d-77", "0.7.6", 47830, false, "192.168.1.31"}};
    app.link.pair_form_open = true;
  };
  keep_screenshot("computers_page.png", english_config(), hooks);
}

TEST(LinkWindow, HomeCardsOfAnOnlineComputer) {
  DeckConfig config = english_config();
  HostConfig host;
  host.id = "d-1234";
  host.name = "studio";
  host.url = "http://127.0.0.1:1";  // nothing answers; the held status stays
  config.hosts.push_back(host);
  DeckRunHooks hooks;
  // Set again after every frame, so a failed request to the dead address cannot leave the cards
  // without a status. The first frame is drawn before any of this is set; the later ones,
  // including the one kept, have it.
  hooks.frame_done = [](DeckApp& app) {
    DaemonStatus s;
    s.name = "studio";
    s.version = "0.7.7";
    s.viiper.running = true;
    s.viiper.version = "1.2.0";
    s.ha.configured = true;
    s.pads.resize(1);
    app.link.computer_status = s;
    // Renewed with each frame, so the status stays fresh and the computer does not drop to offline
    // during the run.
    app.link.status_received_at = std::chrono::steady_clock::now();
    app.notes.unread_count = 12;
  };
  keep_screenshot("home_cards.png", config, hooks);
}

}  // namespace
}  // namespace vtl
