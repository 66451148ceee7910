// The daemon link's operations against a fake daemon on 127.0.0.1. Scans
// probe only the fake's loopback port.
#include <gtest/gtest.h>

#include "binds/global_swipes.hpp"
#include "gamepad/gamepad.hpp"
#include "link/computer_link.hpp"
#include "link/computers.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/fake_daemon.hpp"
#include "support/job_wait.hpp"

using namespace vtl;
using namespace vtl::test;
using namespace std::chrono_literals;

namespace {

// Runs the app's scan, pairing, switching, gamepad and power operations against a FakeDaemon on
// loopback. An operation changes the app's state at once and may start a job;
// apply_next_job_result brings the job's outcome back, after which a test reads the state, the
// toast and the requests the daemon recorded. LinkFixture adds the daemon to the app fixture and
// keeps the receiving end of the pad command channel, so commands to the pad stream can be drained
// in the order sent. Tests that need no network feed a job result straight in with apply. A host's
// url has to point at the daemon before a job for that host is started.
struct LinkFixture : AppFixture {
  FakeDaemon daemon;
  Receiver<PadStreamControl> pad_rx;

  // The default config has pc1 as its active computer; passing DeckConfig{} gives an app with no
  // computers, which the pairing tests need to prove that a host was added or was not.
  explicit LinkFixture(DeckConfig config = with_host()) : AppFixture(std::move(config)) {
    auto [tx, rx] = make_channel<PadStreamControl>();
    // The app's sender is replaced before a test acts, so each command it sends from then on lands
    // in pad_rx.
    app.pad_commands = std::move(tx);
    pad_rx = std::move(rx);
    const int port = daemon.discovery_port();
    // The port is captured by value, so the closure holds no reference to the fixture or its
    // daemon.
    app.services.discovery_probe = [port] {
      ProbeOptions o;
      // The cast is required: an int variable inside braces would be a narrowing conversion and
      // fail to compile.
      o.targets = {{"127.0.0.1", static_cast<std::uint16_t>(port)}};
      o.window = 250ms;
      o.receive_timeout = 50ms;
      return o;
    };
  }
  void fill_form(std::string address, std::string password, std::string name = "") {
    app.link.pair_address = std::move(address);
    app.link.pair_password = std::move(password);
    app.link.pair_name = std::move(name);
  }
  // An absent toast and one with empty text both read as "", so tests that must tell them apart
  // check app.toast itself.
  std::string toast() const { return app.toast ? app.toast->text : ""; }
};

}  // namespace

TEST(ComputerScan, OneScanAtATimeAndTheListArrives) {
  LinkFixture f;
  f.daemon.discovery_replies(
      {R"({"magic":"VANTILANE1?","name":"studio","daemon_id":"d-1","version":"0.7.7","port":47830,"setup_done":true})"});
  // Two stale entries are planted so that the emptiness check below proves the list is cleared
  // when the scan starts, not when its reply comes.
  f.app.link.found_computers.resize(2);
  start_computer_scan(f.app, f.clock.now());
  EXPECT_TRUE(f.app.link.scan_in_flight);
  EXPECT_TRUE(f.app.link.found_computers.empty());
  start_computer_scan(f.app, f.clock.now());  // still running: nothing new
  apply_next_job_result(f);
  // Both calls together produced one probe, so the second was refused while scan_in_flight was
  // set.
  EXPECT_EQ(f.daemon.probes().size(), 1u);
  EXPECT_FALSE(f.app.link.scan_in_flight);
  ASSERT_EQ(f.app.link.found_computers.size(), 1u);
  // The daemon's reply names a port but no address, so this value has to come from the exchange
  // itself.
  EXPECT_EQ(f.app.link.found_computers[0].address, "127.0.0.1");
  EXPECT_FALSE(f.app.toast);
}

TEST(Pairing, FormChecksStartNothing) {
  struct Case {
    std::string address, password, message;
  } cases[] = {
      {"  ", "pw", "enter the computer address"},
      {"10.0.0.2", "", "enter the password"},
  };
  for (const auto& c : cases) {
    LinkFixture f;
    // Messages are translated, so the language is fixed before comparing text. The switching test
    // leaves it at the default and expects a Russian toast.
    f.app.lang = UiLang::English;
    f.fill_form(c.address, c.password);
    // The first case has an address of blanks only, which counts as missing; the check happens
    // inside this call, so no job result is awaited.
    start_pairing(f.app, f.clock.now());
    EXPECT_EQ(f.app.link.pair_message, c.message);
    EXPECT_FALSE(f.app.link.pair_in_flight);
    EXPECT_TRUE(f.daemon.requests().empty());
  }
}

TEST(Pairing, PingThenPairStoresActivatesAndForgetsThePassword) {
  LinkFixture f(DeckConfig{});
  f.app.lang = UiLang::English;
  f.app.config.device_name = "My Deck";
  f.app.config.client_id = "c0ffee";
  f.app.link.pair_form_open = true;
  const std::string typed = "  " + f.daemon.base().substr(7) + "// ";  // "127.0.0.1:port" with blanks
  // The three fields are treated differently: the address is trimmed, the password keeps its
  // blanks, and a name of blanks counts as none, so the host takes the daemon's name "studio".
  f.fill_form(typed, " pw ", "   ");
  start_pairing(f.app, f.clock.now());
  EXPECT_TRUE(f.app.link.pair_in_flight);
  // Ping and pair run inside one job, so a single result covers both requests.
  apply_next_job_result(f);

  auto reqs = f.daemon.requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].method + " " + reqs[0].path, "GET /api/v1/ping");
  EXPECT_EQ(reqs[1].method + " " + reqs[1].path, "POST /api/v1/pair");
  // No token exists before pairing succeeds, so neither request may carry one.
  for (const auto& r : reqs) EXPECT_FALSE(r.has_header("authorization"));
  // Compared as raw text, which fixes the key order and the two-space indent as well as the
  // values. The client name is the deck's device_name, not the name typed for the computer.
  EXPECT_EQ(reqs[1].body, "{\n  \"password\": \" pw \",\n  \"client_name\": \"My Deck\",\n  \"client_id\": \"c0ffee\"\n}");

  const LinkState& l = f.app.link;
  EXPECT_FALSE(l.pair_in_flight);
  EXPECT_TRUE(l.pair_password.empty());
  EXPECT_FALSE(l.pair_form_open);
  EXPECT_EQ(f.app.nav.page, Page::Home);
  ASSERT_EQ(f.app.config.hosts.size(), 1u);
  const HostConfig& h = f.app.config.hosts[0];
  EXPECT_EQ(h.id, "d-1234");
  EXPECT_EQ(h.name, "studio");
  EXPECT_EQ(h.url, f.daemon.base());
  EXPECT_EQ(h.token, "tok-secret");
  EXPECT_EQ(f.app.config.active_host, "d-1234");
  ASSERT_FALSE(f.saves.empty());
  // The token must be in the config handed over for saving too, not only in the one held in
  // memory.
  EXPECT_EQ(f.saves.back().hosts.at(0).token, "tok-secret");
  EXPECT_EQ(f.toast(), "connected to studio");
  EXPECT_EQ(f.cues.back(), SoundCue::Notify);
}

TEST(Pairing, FailuresShowTheDaemonsTextAndStoreNothing) {
  struct Case {
    const char* what;
    const char* method;
    const char* path;
    std::string body;
    int status;
    std::string message;
    // How many requests the daemon should have seen: 2 when the pairing itself is refused, 1 when
    // the ping reply is unusable, in which case the password is never sent.
    std::size_t requests;
  } cases[] = {
      {"wrong password", "POST", "/api/v1/pair", R"({"error":"wrong password"})", 401, "wrong password (HTTP 401)", 2},
      {"ping without auth_required", "GET", "/api/v1/ping",
       R"({"name":"pc","version":"1","protocol":1,"daemon_id":"x","setup_done":true,"platform":"linux"})", 200,
       "missing field `auth_required`", 1},
  };
  for (const auto& c : cases) {
    LinkFixture f(DeckConfig{});
    // Overrides one endpoint only. In the wrong-password case the ping still gets the fake's
    // default answer, so the job reaches the pair request.
    f.daemon.reply_json(c.method, c.path, c.body, c.status);
    f.fill_form(f.daemon.base(), "secret");
    start_pairing(f.app, f.clock.now());
    apply_next_job_result(f);
    EXPECT_EQ(f.daemon.requests().size(), c.requests) << c.what;
    // Only the start is compared, which leaves room for further detail after the expected text.
    EXPECT_TRUE(f.app.link.pair_message.starts_with(c.message)) << c.what << ": " << f.app.link.pair_message;
    EXPECT_EQ(f.toast(), f.app.link.pair_message) << c.what;
    // Stops the test before the next line would dereference an empty optional.
    ASSERT_TRUE(f.app.toast);
    EXPECT_EQ(f.app.toast->kind, ToastKind::Error);
    EXPECT_TRUE(f.app.config.hosts.empty());
    EXPECT_EQ(f.app.link.pair_password, "secret") << c.what << ": kept for a correction";
    EXPECT_EQ(f.app.link.pair_address, f.daemon.base());
  }
}

TEST(Pairing, NothingAnsweringIsAPingFailure) {
  LinkFixture f(DeckConfig{});
  // Nothing is expected to listen on loopback port 1, so the ping fails without any HTTP reply.
  f.fill_form("127.0.0.1:1", "secret");
  start_pairing(f.app, f.clock.now());
  apply_next_job_result(f);
  EXPECT_FALSE(f.app.link.pair_message.empty());
  EXPECT_EQ(f.app.link.pair_message.find("HTTP"), std::string::npos);  // no reply, no status
  EXPECT_TRUE(f.app.config.hosts.empty());
}

TEST(Pairing, ANewComputerResetsThePreviousOnesData) {
  LinkFixture f;  // pc1 active
  f.app.link.pad_live = true;
  f.app.notes.live.push_back(Notification{});
  f.app.notes.after_id = 40;
  f.app.ha.entities.push_back(HaEntity{});
  const auto generation = f.app.link.generation;
  // The result is applied directly, with no daemon involved. The response's third value, "pc2",
  // becomes the active host's id, so it differs from pc1 and the old data has to go.
  f.apply(JobMsg::Paired{"10.0.0.9", PairResponse{"tok", "Other", "pc2", "1", 47830}});
  EXPECT_EQ(f.app.config.active_host, "pc2");
  // Only growth is required, so a switch may raise the generation by more than one.
  EXPECT_GT(f.app.link.generation, generation);
  EXPECT_FALSE(f.app.link.pad_live);
  EXPECT_TRUE(f.app.notes.live.empty());
  EXPECT_EQ(f.app.notes.after_id, 0u);
  EXPECT_TRUE(f.app.ha.entities.empty());
  auto sent = drain(f.pad_rx);
  // The first two commands have a fixed order, stream off and then target cleared, so nothing more
  // goes to the old computer; later commands are allowed but not checked.
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0], PadStreamControl{PadStreamControl::Live{false}});
  EXPECT_EQ(sent[1], PadStreamControl{PadStreamControl::Target{std::nullopt}});
}

TEST(ActiveComputer, SwitchingForgetsThePreviousComputer) {
  DeckConfig c = AppFixture::with_host();
  c.hosts.push_back(test_host("pc2", "laptop"));
  // This pad is stored with pc2, so after the switch it must turn up as the active pad.
  c.hosts[1].pad = DeckPad{"pad9", "deck", PadKind::DualSense, "s", 1};
  LinkFixture f(c);
  f.app.link.computer_status = DaemonStatus{};
  f.app.link.status_error = "x";
  f.app.link.pad_live = true;
  f.app.notes.unread_count = 3;
  f.app.apps.apps.push_back(AppEntry{});
  auto stop = std::make_shared<std::atomic<bool>>(false);
  // The stream gets only a receiver, whose sender is dropped at once, and shares the stop flag
  // with the test. That lets the test see the flag raised after the stream object is gone.
  f.app.share.screen_stream.emplace(make_channel<std::string>().second, stop);
  f.app.hook.card_swipes.push_back(CardSwipe{});

  // An unknown id must change nothing: the active host stays and no save is made.
  select_active_computer(f.app, "nobody", f.clock.now());
  EXPECT_EQ(f.app.config.active_host, "pc1");
  EXPECT_TRUE(f.saves.empty());

  select_active_computer(f.app, "pc2", f.clock.now());
  EXPECT_EQ(f.app.config.active_host, "pc2");
  EXPECT_EQ(f.saves.size(), 1u);
  EXPECT_FALSE(f.app.link.computer_status);
  EXPECT_TRUE(f.app.link.status_error.empty());
  EXPECT_FALSE(active_computer_online(f.app, f.clock.now()));
  EXPECT_FALSE(f.app.link.pad_live);
  EXPECT_EQ(f.app.notes.unread_count, 0u);
  EXPECT_TRUE(f.app.apps.apps.empty());
  EXPECT_FALSE(f.app.share.screen_stream);
  EXPECT_TRUE(*stop);  // the stream thread is told to stop
  EXPECT_TRUE(f.app.hook.card_swipes.empty());
  ASSERT_TRUE(f.app.gamepad.active_pad);
  EXPECT_EQ(f.app.gamepad.active_pad->id, "pad9");
  EXPECT_EQ(f.toast(), "компьютер: laptop");
  auto sent = drain(f.pad_rx);
  // Live off, no target, then the new computer's target: none, since its
  // pad id is not a number.
  EXPECT_EQ(sent, (std::vector{PadStreamControl{PadStreamControl::Live{false}},
                               PadStreamControl{PadStreamControl::Target{std::nullopt}},
                               PadStreamControl{PadStreamControl::Target{std::nullopt}}}));

  // The next tick polls the new computer at once.
  f.tick();
  EXPECT_EQ(f.jobs->last("status").host_id, "pc2");

  // With two computers, one step forward from pc2, the last, wraps round to pc1.
  cycle_active_computer(f.app, +1, f.clock.now());
  EXPECT_EQ(f.app.config.active_host, "pc1");
}

TEST(ActiveComputer, ForgettingMakesTheFirstRemainingActive) {
  DeckConfig c = AppFixture::with_host();
  c.hosts.push_back(test_host("pc2", "laptop"));
  c.hosts.push_back(test_host("pc3", "media"));
  // The last computer is the active one, so pc1 taking over shows that the first in the list is
  // chosen, not the neighbour pc2.
  c.active_host = "pc3";
  LinkFixture f(c);
  f.app.lang = UiLang::English;
  f.app.link.computer_status = DaemonStatus{};
  f.app.link.pad_live = true;

  forget_active_computer(f.app, "pc3", f.clock.now());
  EXPECT_EQ(f.app.config.active_host, "pc1");
  EXPECT_EQ(f.app.config.hosts.size(), 2u);
  EXPECT_FALSE(f.app.link.computer_status);
  EXPECT_FALSE(f.app.link.pad_live);
  EXPECT_EQ(f.saves.back().hosts.size(), 2u);
  EXPECT_EQ(f.toast(), "computer forgotten");

  forget_active_computer(f.app, "pc1", f.clock.now());
  forget_active_computer(f.app, "pc2", f.clock.now());
  // Once the last computer is gone, active_host must be empty rather than hold the id of a removed
  // host.
  EXPECT_FALSE(f.app.config.active_host);
  EXPECT_EQ(active_computer_name(f.app), "no computer");
}

TEST(ActiveComputer, FourFingerSwipesCycleComputers) {
  DeckConfig c = AppFixture::with_host();
  c.global_gestures = true;
  c.hosts.push_back(test_host("pc2", "laptop"));
  c.hosts.push_back(test_host("pc3", "media"));
  LinkFixture f(c);
  const GestureSpec left{GestureKind::Swipe, 4, GestureDir::Left, std::nullopt, std::nullopt};
  const GestureSpec right{GestureKind::Swipe, 4, GestureDir::Right, std::nullopt, std::nullopt};
  handle_global_swipe(f.app, left, f.clock.now());
  EXPECT_EQ(f.app.config.active_host, "pc2");
  handle_global_swipe(f.app, right, f.clock.now());
  // A left swipe steps forward, pc1 to pc2. Two right swipes step back to pc1 and then wrap to
  // pc3, so the cycle is closed at both ends.
  handle_global_swipe(f.app, right, f.clock.now());
  EXPECT_EQ(f.app.config.active_host, "pc3");

  LinkFixture single;
  single.app.config.global_gestures = true;
  handle_global_swipe(single.app, left, single.clock.now());
  EXPECT_EQ(single.app.config.active_host, "pc1");
  // With one computer there is nowhere to go, and the swipe stays silent instead of announcing the
  // same computer again.
  EXPECT_FALSE(single.app.toast);
}

TEST(GamepadSwitch, CreatesThePadFirstThenStreams) {
  LinkFixture f;
  f.app.lang = UiLang::English;
  f.app.config.device_name = "deck";
  f.app.config.hosts[0].url = f.daemon.base();
  // The host has no pad yet, so switching on only starts its creation. The job's result then sets
  // the active pad and turns the stream on without a second call.
  set_gamepad_live(f.app, true, f.clock.now());
  EXPECT_TRUE(f.app.gamepad.pad_creating);
  EXPECT_EQ(f.toast(), "creating the virtual pad…");
  apply_next_job_result(f);
  auto created = f.daemon.last("POST", "/api/v1/pads");
  ASSERT_TRUE(created);
  // Parsed before comparing, so key order does not matter. The name joins device_name and the
  // label of the pad kind.
  EXPECT_EQ(nlohmann::json::parse(created->body), nlohmann::json({{"name", "deck · Xbox 360"}, {"kind", "xbox360"}}));
  EXPECT_TRUE(f.app.gamepad.active_pad);
  EXPECT_TRUE(f.app.link.pad_live);

  // Throws away the commands of the first switch-on, so the list compared below holds only the off
  // and on that follow.
  drain(f.pad_rx);
  set_gamepad_live(f.app, false, f.clock.now());
  EXPECT_FALSE(f.app.link.pad_live);
  EXPECT_EQ(f.toast(), "gamepad off");
  set_gamepad_live(f.app, true, f.clock.now());
  // The pad exists now, so the stream goes live within the call and no job result is awaited. The
  // flag is set even though no target can be given; the toast tells the user why.
  EXPECT_TRUE(f.app.link.pad_live);
  EXPECT_EQ(f.toast(), "no address for the gamepad stream: 127.0.0.1");
  auto sent = drain(f.pad_rx);
  // The fake's pad id "pad-1" is no number: no target follows the flag.
  EXPECT_EQ(sent, (std::vector{PadStreamControl{PadStreamControl::Live{false}},
                               PadStreamControl{PadStreamControl::Live{true}},
                               PadStreamControl{PadStreamControl::Target{std::nullopt}}}));
}

TEST(ActiveComputer, NamesAndBindClients) {
  DeckConfig c = AppFixture::with_host();
  c.hosts.push_back(test_host("pc2", "Laptop"));
  c.hosts[1].url = "http://10.0.0.5:47830";
  AppFixture f(c);
  EXPECT_EQ(active_computer_name(f.app), "desk");
  // Names are matched without regard to case: "LAPTOP" finds "Laptop".
  EXPECT_EQ(client_for_computer(f.app, "LAPTOP")->base, "http://10.0.0.5:47830");
  // No name means the active computer, here pc1 with its token.
  EXPECT_EQ(client_for_computer(f.app, std::nullopt)->token, "t-pc1");

  f.app.config.active_host.reset();
  EXPECT_FALSE(client_for_computer(f.app, "nobody"));
  f.app.link.computer_status = DaemonStatus{.name = "from status"};
  // Without an active host, the name from the last status is used before falling back to "no
  // computer".
  EXPECT_EQ(active_computer_name(f.app), "from status");
}

TEST(PowerCommands, ConfirmationThenTheRequest) {
  LinkFixture f;
  f.app.lang = UiLang::English;
  f.app.config.hosts[0].url = f.daemon.base();

  // Asking only records the action and waits for confirmation; nothing may reach the daemon yet.
  apply_power_frame(f.app, PowerFrame{.ask = PowerAction::restart}, f.clock.now());
  EXPECT_EQ(f.app.link.pending_power_action, PowerAction::restart);
  EXPECT_TRUE(f.daemon.requests().empty());
  apply_power_frame(f.app, PowerFrame{.cancel = true}, f.clock.now());
  EXPECT_FALSE(f.app.link.pending_power_action);

  apply_power_frame(f.app, PowerFrame{.ask = PowerAction::shut_down}, f.clock.now());
  // Confirming clears the pending action at once, before the request has been answered.
  apply_power_frame(f.app, PowerFrame{.run_now = PowerAction::shut_down}, f.clock.now());
  EXPECT_FALSE(f.app.link.pending_power_action);
  apply_next_job_result(f);
  auto sent = f.daemon.last("POST", "/api/v1/power");
  ASSERT_TRUE(sent);
  // The wire word is "shutdown", without the underscore of the enum's name.
  EXPECT_EQ(nlohmann::json::parse(sent->body), nlohmann::json({{"action", "shutdown"}}));
  EXPECT_EQ(sent->header("authorization"), "Bearer t-pc1");
  EXPECT_EQ(f.toast(), "locked");  // the reply's message
}

TEST(PowerCommands, RepliesBecomeToasts) {
  struct Case {
    std::string body;
    int status;
    std::string toast;
    ToastKind kind;
  } cases[] = {
      {R"({"ok":true})", 200, "done", ToastKind::Info},
      {R"({"message":7})", 200, "done", ToastKind::Info},
      {R"({"error":"not allowed"})", 403, "not allowed (HTTP 403)", ToastKind::Error},
  };
  // A success reply with no message, or with one that is not a string such as 7, falls back to
  // "done". An error reply shows its text with the HTTP status added.
  for (const auto& c : cases) {
    LinkFixture f;
    f.app.lang = UiLang::English;
    f.app.config.hosts[0].url = f.daemon.base();
    f.daemon.reply_json("POST", "/api/v1/power", c.body, c.status);
    start_power_command(f.app, PowerAction::lock, f.clock.now());
    apply_next_job_result(f);
    EXPECT_EQ(f.toast(), c.toast) << c.body;
    EXPECT_EQ(f.app.toast->kind, c.kind) << c.body;
  }

  LinkFixture quiet;
  quiet.app.config.hosts[0].url = quiet.daemon.base();
  // An empty message differs from a missing one: the daemon chose to say nothing, so no toast
  // appears.
  quiet.daemon.reply_json("POST", "/api/v1/power", R"({"message":""})");
  start_power_command(quiet.app, PowerAction::sleep, quiet.clock.now());
  apply_next_job_result(quiet);
  EXPECT_FALSE(quiet.app.toast);

  LinkFixture none(DeckConfig{});
  none.app.lang = UiLang::English;
  // With no computer the toast is set within the call, so there is no job to wait for.
  start_power_command(none.app, PowerAction::sleep, none.clock.now());
  EXPECT_EQ(none.toast(), "no active computer");
}
