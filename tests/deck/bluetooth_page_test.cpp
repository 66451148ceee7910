// The computer's Bluetooth: the rules as plain functions, the results and
// watchdogs on the state, the jobs against the fake daemon, the page drawn
// headless, and a started action polled to its outcome.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "bluetooth/bluetooth.hpp"
#include "bluetooth/bluetooth_model.hpp"
#include "bluetooth/bluetooth_rules.hpp"
#include "support/fake_bluetooth.hpp"
#include "support/fake_daemon.hpp"
#include "support/job_wait.hpp"
#include "support/page_frames.hpp"
#include "bluetooth/bluetooth_page.hpp"
#include "pages/page_kit.hpp"
#include "theme/palette.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;
using test::FakeDaemon;
using test::PageFrames;

constexpr ImVec2 kDisplay{1280, 1400};

BluetoothDevice device(std::string address, std::string name = "Dev") {
  BluetoothDevice d;
  d.address = std::move(address);
  d.name = std::move(name);
  return d;
}

// The two devices are opposites: the headphones are paired, trusted and connected with a battery
// level, the keyboard has none of these and just a signal strength. Tests that connect, trust or
// remove use the keyboard, and those that disconnect use the headphones.
BluetoothStatus two_devices() {
  BluetoothStatus s;
  s.available = s.powered = true;
  s.adapter = "hci0 · 00:1A:7D:DA:71:13";
  BluetoothDevice a = device("AA:AA:AA:AA:AA:01", "Headphones");
  a.icon = "audio-headphones";
  a.paired = a.trusted = a.connected = true;
  a.battery = 80;
  BluetoothDevice b = device("BB:BB:BB:BB:BB:02", "Keyboard");
  b.icon = "input-keyboard";
  b.rssi = -75;
  s.devices = {a, b};
  return s;
}

TEST(BluetoothRules, PollIntervalAndRepaint) {
  struct Row {
    bool pending, discovering;
    std::chrono::seconds interval;
  } rows[] = {{true, true, 1s}, {true, false, 1s}, {false, true, 2s}, {false, false, 4s}};
  // A pending action outranks discovery: with both set the interval is still 1 s, not 2 s.
  for (const Row& r : rows) EXPECT_EQ(bluetooth_poll_interval(r.pending, r.discovering), r.interval);

  const Instant now = Instant{} + 100s;
  BluetoothState b;
  EXPECT_TRUE(bluetooth_poll_due(b, true, now)) << "never asked";
  EXPECT_FALSE(bluetooth_poll_due(b, false, now)) << "offline";
  // The limit is strict. With nothing pending and no discovery the interval is 4 s, so a request
  // exactly 4 s old is not due, while one of 4001 ms is.
  b.requested_at = now - 4s;
  EXPECT_FALSE(bluetooth_poll_due(b, true, now)) << "exactly the interval";
  b.requested_at = now - 4001ms;
  EXPECT_TRUE(bluetooth_poll_due(b, true, now));
  // The repaint delay is not simply the poll interval: the idle state polls after 4 s but asks for
  // a frame after 2000 ms. With an action pending both are 1 s.
  EXPECT_EQ(bluetooth_repaint_after(b), 2000ms);
  b.pending = BluetoothPending{"connect", "AA"};
  b.requested_at = now - 1001ms;
  EXPECT_TRUE(bluetooth_poll_due(b, true, now));
  EXPECT_EQ(bluetooth_repaint_after(b), 1000ms);
}

TEST(BluetoothRules, OptimisticEdits) {
  auto with = [](std::string action, std::string address) {
    BluetoothStatus s;
    s.powered = true;
    // Address A appears twice on purpose, with B between. An edit that touched each match, or that
    // went by position, would show up in devices[2] or devices[1].
    s.devices = {device("A"), device("B"), device("A")};
    s.devices[1].trusted = true;
    s.devices[1].connected = true;
    apply_bluetooth_action_locally(s, action, address);
    return s;
  };
  // The a_ columns describe devices[0] and the b_ columns devices[1]. The rows also fix what must
  // not change: power_off stops discovery but leaves B marked connected, connect does not mark A
  // as paired, disconnect keeps B trusted, and an action on the unknown address C changes nothing.
  struct Row {
    const char* action;
    const char* address;
    bool powered, discovering;
    std::size_t devices;
    bool a_paired, a_connected, a_trusted, b_connected, b_trusted;
  } rows[] = {
      {"scan", "", true, true, 3, false, false, false, true, true},
      {"power_off", "", false, false, 3, false, false, false, true, true},
      {"power_on", "", true, false, 3, false, false, false, true, true},
      {"scan_off", "", true, false, 3, false, false, false, true, true},
      {"power_cycle", "", true, false, 3, false, false, false, true, true},
      {"remove", "A", true, false, 1, false, false, false, true, true},
      {"pair", "A", true, false, 3, true, false, false, true, true},
      {"connect", "A", true, false, 3, false, true, false, true, true},
      {"pair_connect", "A", true, false, 3, true, true, true, true, true},
      {"trust", "A", true, false, 3, false, false, true, true, true},
      {"disconnect", "B", true, false, 3, false, false, false, false, true},
      {"untrust", "B", true, false, 3, false, false, false, true, false},
      {"connect", "C", true, false, 3, false, false, false, true, true},
  };
  for (const Row& r : rows) {
    const BluetoothStatus s = with(r.action, r.address);
    SCOPED_TRACE(std::string(r.action) + " " + r.address);
    EXPECT_EQ(s.powered, r.powered);
    EXPECT_EQ(s.discovering, r.discovering);
    ASSERT_EQ(s.devices.size(), r.devices);
    // "remove" drops both entries with address A, so 3 devices become 1 and just B is left at
    // index 0. The checks below read indexes 1 and 2 and would run past the end.
    if (r.devices == 1) continue;
    EXPECT_EQ(s.devices[0].paired, r.a_paired);
    EXPECT_EQ(s.devices[0].connected, r.a_connected);
    EXPECT_EQ(s.devices[0].trusted, r.a_trusted);
    EXPECT_FALSE(s.devices[2].connected) << "only the first device with the address";
    EXPECT_EQ(s.devices[1].connected, r.b_connected);
    EXPECT_EQ(s.devices[1].trusted, r.b_trusted);
  }
}

// The reply is read by strict type. The string "true" and the number 1 do not count as started,
// and a message that is not a string, or a reply that is not an object, gives the default word in
// the chosen language: {"started":1,"message":5} in Russian becomes "готово" and false.
TEST(BluetoothRules, ActionReply) {
  struct Row {
    const char* json;
    UiLang lang;
    std::string text;
    bool started;
  } rows[] = {
      {R"({"message":"pairing","started":true})", UiLang::English, "pairing", true},
      {R"({"started":"true"})", UiLang::English, "done", false},
      {R"({"started":1,"message":5})", UiLang::Russian, "готово", false},
      {R"(["message"])", UiLang::English, "done", false},
      {R"(null)", UiLang::Russian, "готово", false},
      {R"({"ok":true,"started":false,"message":"removed"})", UiLang::Russian, "removed", false},
  };
  for (const Row& r : rows) {
    const auto [text, started] = bluetooth_action_reply(nlohmann::json::parse(r.json), r.lang);
    EXPECT_EQ(text, r.text) << r.json;
    EXPECT_EQ(started, r.started) << r.json;
  }
}

TEST(BluetoothRules, GlyphColourBatteryAndSignal) {
  // "headset-audio-x" gets the same glyph as an empty icon name, so "audio" in the middle of a
  // name is not enough to match. "input-tablet-pointing" shares the mouse glyph rather than the
  // keyboard one.
  const std::vector<std::pair<std::string, char32_t>> glyphs = {
      {"audio-headset", 0xE310},      {"input-keyboard", 0xE312}, {"input-mouse", 0xE323},
      {"input-tablet-pointing", 0xE323}, {"phone", 0xE1A7},     {"headset-audio-x", 0xE1A7}, {"", 0xE1A7}};
  for (const auto& [icon, glyph] : glyphs) EXPECT_EQ(bluetooth_device_glyph(icon), glyph) << icon;

  const Palette p = default_dark_palette();
  BluetoothState b;
  BluetoothDevice d = device("AA:01", "");
  // The values sit right at the limits: battery 30 is drawn in the good colour and 29 in the
  // warning colour. A disconnected device at -70 gets a muted signal, and one at -71 that is also
  // unavailable a faint one. The connected device has no signal colour at all, although its rssi
  // is set.
  struct Row {
    bool connected, available;
    std::optional<std::uint8_t> battery;
    std::optional<std::int32_t> rssi;
    Colour glyph;
    std::optional<Colour> battery_colour, signal;
  } rows[] = {
      {true, true, 30, -40, p.good, p.good, std::nullopt},
      {false, true, 29, -70, p.muted, p.warn, p.muted},
      {false, false, std::nullopt, -71, p.faint, std::nullopt, p.faint},
  };
  for (const Row& r : rows) {
    d.connected = r.connected;
    d.available = r.available;
    d.battery = r.battery;
    d.rssi = r.rssi;
    const DeviceCardView v = device_card_view(b, d, p, UiLang::English);
    EXPECT_EQ(v.name, "AA:01") << "an empty name shows the address";
    EXPECT_EQ(v.glyph_colour, r.glyph);
    EXPECT_EQ(v.signal_colour, r.signal);
    // The battery badge is found by its text ending in "%", since badges carry no kind here. If
    // there is none, the value stays empty, which is what the row without a battery expects.
    std::optional<Colour> battery;
    for (const BadgeView& badge : v.badges)
      if (badge.text.ends_with("%")) battery = badge.colour;
    EXPECT_EQ(battery, r.battery_colour);
  }
}

TEST(BluetoothRules, DeviceButtonsRightToLeft) {
  const Palette p = default_dark_palette();
  BluetoothState b;
  // Writes a button as "label=action", or as the bare label when its tap carries no action. So
  // "remove" without "=" is the button that merely opens the question, and "remove it=remove" the
  // one that acts. The lambda holds b by reference, so later changes to confirm_remove take
  // effect.
  auto labels = [&](const BluetoothDevice& d) {
    std::vector<std::string> out;
    for (const DeviceButton& x : device_card_view(b, d, p, UiLang::English).buttons)
      out.push_back(x.label + (x.tap.action.empty() ? "" : "=" + x.tap.action));
    return out;
  };
  BluetoothDevice d = device("A");
  using V = std::vector<std::string>;
  // For an unpaired device the connect button sends pair_connect, which covers pairing as well;
  // once the device is paired and trusted the same label sends plain connect, and the trust button
  // goes away.
  EXPECT_EQ(labels(d), (V{"connect=pair_connect", "remove", "trust=trust"}));
  d.paired = d.trusted = true;
  EXPECT_EQ(labels(d), (V{"connect=connect", "remove"}));
  // Blocking takes away connect even from a paired and trusted device and leaves just the removal.
  d.blocked = true;
  EXPECT_EQ(labels(d), (V{"remove"}));
  d.blocked = false;
  d.connected = true;
  EXPECT_EQ(labels(d), (V{"disconnect=disconnect", "remove"}));
  // The open question replaces the whole row of buttons, disconnect included, until it is answered
  // or cancelled.
  b.confirm_remove = "A";
  EXPECT_EQ(labels(d), (V{"remove it=remove", "cancel"}));
  EXPECT_EQ(labels(device("B")), (V{"connect=pair_connect", "remove", "trust=trust"})) << "the question is A's";
}

// ---- results, sending, watchdogs ------------------------------------------

JobMsg status_msg(AppFixture& f, BluetoothStatus s) { return JobMsg::Bluetooth{f.origin(), std::move(s)}; }

// action_seq tells a new outcome from one already reported. The test walks through 5 (known when
// the action is sent), 6 while running and 6 when finished; the toast may come at the last step
// alone.
TEST(BluetoothState, OutcomeToastsFollowTheSequence) {
  AppFixture f;
  BluetoothStatus s = two_devices();
  s.action_seq = 5;
  // The status must be in place before the send, because sending takes its action_seq, 5, as the
  // last one seen.
  f.app.bt.status = s;
  send_bluetooth_action(f.app, "connect", "BB:BB:BB:BB:BB:02", f.clock.now());
  EXPECT_EQ(f.app.bt.seen_action_seq, 5u);
  EXPECT_TRUE(f.app.bt.status->devices[1].connected) << "shown at once";
  s.action_message = "old outcome";
  f.apply(status_msg(f, s));
  EXPECT_FALSE(f.app.toast) << "seq 5 was already accounted for";
  // A higher number alone is not enough: while action_running is set the message is held back and
  // the action stays pending.
  s.action_seq = 6;
  s.action_running = true;
  s.action_message = "connected";
  f.apply(status_msg(f, s));
  EXPECT_FALSE(f.app.toast) << "still running";
  EXPECT_TRUE(f.app.bt.pending);
  s.action_running = false;
  // action_ok decides the kind of toast, not the wording: "connected" is shown as an error here.
  // The same status also ends the pending action.
  s.action_ok = false;
  f.apply(status_msg(f, s));
  ASSERT_TRUE(f.app.toast);
  EXPECT_EQ(f.app.toast->text, "connected");
  EXPECT_EQ(f.app.toast->kind, ToastKind::Error);
  EXPECT_FALSE(f.app.bt.pending);
  EXPECT_FALSE(f.app.bt.pending_since);

  // No action was sent from this fixture, so no number has been marked as seen, and the outcome
  // with number 3 counts as new.
  AppFixture fresh;
  BluetoothStatus first;
  first.action_seq = 3;
  first.action_ok = true;
  first.action_message = "paired";
  fresh.apply(status_msg(fresh, first));
  ASSERT_TRUE(fresh.app.toast) << "the first status after start reports its outcome";
  EXPECT_EQ(fresh.app.toast->kind, ToastKind::Info);

  AppFixture quiet;
  // Pending is set by hand, without a send, so the status with number 3 is again the first one
  // seen; the sole difference from the case above is the empty message.
  quiet.app.bt.pending = BluetoothPending{"scan", ""};
  first.action_message.clear();
  quiet.apply(status_msg(quiet, first));
  EXPECT_FALSE(quiet.app.toast);
  EXPECT_TRUE(quiet.app.bt.pending) << "an empty outcome leaves the action pending";
}

TEST(BluetoothState, ResultsOfStatusAndAction) {
  AppFixture f;
  f.app.bt.status = two_devices();
  f.app.bt.in_flight = true;
  // The time-out is recognised by the curl code, not by the message, which is replaced by the
  // app's own words.
  f.apply(JobMsg::Bluetooth{f.origin(), DaemonError{"the words do not count", 0, CURLE_OPERATION_TIMEDOUT}});
  EXPECT_EQ(f.app.bt.error, "компьютер не ответил вовремя");
  EXPECT_FALSE(f.app.bt.in_flight);
  // A failed poll also sets requested_at, so the next one waits out the interval instead of
  // following at once.
  EXPECT_EQ(f.app.bt.requested_at, f.clock.now());
  EXPECT_EQ(f.app.bt.status, two_devices()) << "the last status stays";
  // The opposite case: the text contains "timeout", but there is an HTTP status and no curl code,
  // so the daemon's words are kept and the status is appended.
  f.apply(JobMsg::Bluetooth{f.origin(), DaemonError{"adapter timeout", 500}});
  EXPECT_EQ(f.app.bt.error, "adapter timeout (HTTP 500)") << "the daemon's own words, not a time-out";

  // The bool in the result is the "started" flag. True means that the outcome will come with a
  // later status, so the action stays pending and no toast is shown; false means that it is
  // already finished. An error ends the action too.
  struct Row {
    Result<std::pair<std::string, bool>> result;
    bool pending_after;
    std::optional<ToastKind> toast;
  };
  std::vector<Row> rows;
  rows.push_back({std::make_pair(std::string("connecting"), true), true, std::nullopt});
  rows.push_back({std::make_pair(std::string("trusted"), false), false, ToastKind::Info});
  rows.push_back({err(std::string("busy (HTTP 409)")), false, ToastKind::Error});
  for (Row& r : rows) {
    AppFixture g;
    g.app.bt.status = two_devices();
    send_bluetooth_action(g.app, "trust", "BB:BB:BB:BB:BB:02", g.clock.now());
    g.app.bt.error = "old";
    // Moves the clock on from the send, so the requested_at check below proves that the result set
    // the time, not something earlier.
    g.clock.advance(3s);
    g.apply(JobMsg::BluetoothAction{g.origin(), std::move(r.result)});
    EXPECT_EQ(g.app.bt.pending.has_value(), r.pending_after);
    EXPECT_EQ(g.app.bt.requested_at, g.clock.now());
    EXPECT_EQ(g.app.toast.has_value(), r.toast.has_value());
    if (r.toast) { EXPECT_EQ(g.app.toast->kind, *r.toast); }
    EXPECT_TRUE(g.app.bt.status->devices[1].trusted) << "the local edit waits for the next status";
  }
}

TEST(BluetoothState, WithoutAComputerAndTheNinetySecondLimit) {
  AppFixture none{DeckConfig{}};
  // Without a computer a refresh leaves its complaint in bt.error, while a send shows a toast.
  // Neither marks anything as started, and requested_at stays empty, which still counts as "never
  // asked".
  refresh_bluetooth_state(none.app, none.clock.now());
  EXPECT_EQ(none.app.bt.error, "сначала выберите компьютер");
  EXPECT_FALSE(none.app.bt.in_flight);
  EXPECT_FALSE(none.app.bt.requested_at);
  send_bluetooth_action(none.app, "scan", "", none.clock.now());
  ASSERT_TRUE(none.app.toast);
  EXPECT_EQ(none.app.toast->text, "нет активного компьютера");
  EXPECT_FALSE(none.app.bt.pending);

  AppFixture f;
  f.app.bt.confirm_remove = "AA";
  send_bluetooth_action(f.app, "scan", "", f.clock.now());
  EXPECT_FALSE(f.app.bt.confirm_remove) << "any action closes the removal question";
  // No status has arrived yet, so there is no sequence number to take over and 0 is used.
  EXPECT_EQ(f.app.bt.seen_action_seq, 0u);
  EXPECT_EQ(f.jobs->count("bluetooth_action"), 1);
  // The job is recorded but not run here, so no answer can end the action and the watchdog has to.
  // Its limit is strict: at exactly 90 s the action is still pending, and 1 ms later it is gone.
  f.clock.advance(90s);
  f.tick();
  EXPECT_TRUE(f.app.bt.pending);
  f.clock.advance(1ms);
  f.tick();
  EXPECT_FALSE(f.app.bt.pending) << "forgotten 90 s after it was sent";
  EXPECT_FALSE(f.app.bt.pending_since);
}

TEST(BluetoothJobs, StatusAndActionAgainstTheDaemon) {
  AppFixture f;
  FakeDaemon daemon;
  // Both limits are shorter than the 3000 ms that the fake daemon is told to wait below. The job
  // functions are called directly on this thread, and the message they return goes straight into
  // apply.
  const DaemonClient c = new_daemon_client(daemon.base(), "t", DaemonLimits{2000ms, 1500ms});
  f.apply(bluetooth_status_job(c, f.origin()));
  ASSERT_TRUE(f.app.bt.status);
  EXPECT_EQ(f.app.bt.status->devices.at(0).battery, 80);

  // A string where rssi should be a number makes the whole reply unreadable. The parser's message
  // becomes the error, and the status from the first call is kept.
  daemon.reply_json("GET", "/api/v1/bluetooth", R"({"available":true,"devices":[{"rssi":"strong"}]})");
  f.apply(bluetooth_status_job(c, f.origin()));
  EXPECT_NE(f.app.bt.error.find(" at line "), std::string::npos) << f.app.bt.error;
  EXPECT_EQ(f.app.bt.status->devices.at(0).battery, 80) << "the last status stays";

  // No reply within the poll agent's limit, or a reply whose body never
  // comes: both are time-outs, whatever libcurl's words for them.
  for (test::FakeMode mode : {test::FakeMode::Stall, test::FakeMode::Hang}) {
    daemon.set_mode("GET", "/api/v1/bluetooth", mode, 3000ms);
    f.apply(bluetooth_status_job(c, f.origin()));
    EXPECT_EQ(f.app.bt.error, "компьютер не ответил вовремя") << static_cast<int>(mode);
  }
  daemon.set_mode("GET", "/api/v1/bluetooth", test::FakeMode::Normal);

  f.apply(bluetooth_action_job(c, f.origin(), "pair_connect", "AA:BB", UiLang::English));
  auto sent = daemon.last("POST", "/api/v1/bluetooth/action");
  ASSERT_TRUE(sent);
  // Compared as parsed JSON, so the order of the keys and the spacing in the body do not matter.
  EXPECT_EQ(nlohmann::json::parse(sent->body), nlohmann::json({{"action", "pair_connect"}, {"address", "AA:BB"}}));
  EXPECT_EQ(sent->header("authorization"), "Bearer t");
  daemon.reply_json("POST", "/api/v1/bluetooth/action", R"({"error":"not paired"})", 400);
  f.apply(bluetooth_action_job(c, f.origin(), "connect", "AA:BB", UiLang::English));
  ASSERT_TRUE(f.app.toast);
  EXPECT_EQ(f.app.toast->text, "not paired (HTTP 400)");
}

// ---- the page ---------------------------------------------------------------

TEST(BluetoothPageFrames, States) {
  {
    // Neither online nor given a status, so all four notices have to be visible together.
    PageFrames page(draw_bluetooth_page, kDisplay);
    page.frames(2);
    EXPECT_TRUE(page.shows("headphones, keyboards and other devices of the computer."));
    EXPECT_TRUE(page.shows("bluetooth is unavailable on the computer; check bluez and the adapter."));
    EXPECT_TRUE(page.shows("no connection to the computer — this is the last list."));
    EXPECT_TRUE(page.shows("no devices yet. turn bluetooth on and press “scan for devices”."));
    EXPECT_TRUE(page.f.jobs->launched.empty()) << "no polling while offline";
  }
  {
    PageFrames page(draw_bluetooth_page, kDisplay);
    page.f.online();
    page.f.app.bt.status = two_devices();
    page.f.app.bt.status->devices[1].blocked = true;
    page.f.app.bt.error = "adapter busy";
    page.frames(2);
    // Nothing has been asked yet, so the first frame starts a poll; the second must not start
    // another while that one is unanswered.
    EXPECT_EQ(page.f.jobs->count("bluetooth"), 1);
    for (const char* text : {"hci0 · 00:1A:7D:DA:71:13", "on", "scan for devices", "bluetooth off", "power cycle",
                             "Headphones", "connected", "80%", "Keyboard", "-75 dBm", "adapter busy",
                             "the device is blocked in bluez — unblock it in the system first."})
      EXPECT_TRUE(page.shows(text)) << text;
    EXPECT_FALSE(page.shows("no connection to the computer — this is the last list."));
    // Controls are looked up as "label:address", which tells the same button on different devices
    // apart.
    EXPECT_FALSE(control_rect("connect:BB:BB:BB:BB:BB:02")) << "a blocked device cannot be connected";
    EXPECT_FALSE(page.shows("scanning"));

    // The recorded job does not run, so "scanning" and "stop scanning" can come from nothing but
    // the local edit made when the action is sent.
    page.tap("scan for devices");
    page.frames(1);
    EXPECT_TRUE(page.shows("scanning")) << "before the computer answers";
    EXPECT_TRUE(page.shows("stop scanning"));
    EXPECT_TRUE(page.shows("hold the device nearby and put it in pairing mode — it will appear in the list by itself."));
    EXPECT_EQ(page.f.app.bt.pending, (BluetoothPending{"scan", ""}));
  }
  {
    PageFrames page(draw_bluetooth_page, kDisplay);
    page.f.online();
    // The adapter is present but switched off: the page offers "bluetooth on" and does not report
    // the adapter as missing.
    page.f.app.bt.status = BluetoothStatus{};
    page.f.app.bt.status->available = true;
    page.frames(2);
    EXPECT_TRUE(page.shows("off"));
    EXPECT_TRUE(page.shows("bluetooth on"));
    EXPECT_TRUE(page.shows("no devices yet. turn bluetooth on and press “scan for devices”."));
  }
}

TEST(BluetoothPageFrames, RemovalQuestionMovesAndRemoves) {
  PageFrames page(draw_bluetooth_page, kDisplay);
  page.f.online();
  page.f.app.bt.status = two_devices();
  // Counts as having just asked, so the first frames start no status poll.
  page.f.app.bt.requested_at = page.f.clock.now();
  page.frames(2);
  page.tap("remove:AA:AA:AA:AA:AA:01");
  page.frames(1);
  EXPECT_EQ(page.f.app.bt.confirm_remove, "AA:AA:AA:AA:AA:01");
  EXPECT_TRUE(control_rect("remove it:AA:AA:AA:AA:AA:01"));
  // confirm_remove holds a single address, so asking about B closes the question about A without a
  // cancel.
  page.tap("remove:BB:BB:BB:BB:BB:02");
  page.frames(1);
  EXPECT_EQ(page.f.app.bt.confirm_remove, "BB:BB:BB:BB:BB:02") << "the question moved";
  EXPECT_FALSE(control_rect("remove it:AA:AA:AA:AA:AA:01"));
  page.tap("cancel:BB:BB:BB:BB:BB:02");
  EXPECT_FALSE(page.f.app.bt.confirm_remove);
  // Cancel has already changed the state, but the plain remove button must be drawn again before
  // it can be tapped.
  page.frames(1);
  page.tap("remove:BB:BB:BB:BB:BB:02");
  page.frames(1);
  page.tap("remove it:BB:BB:BB:BB:BB:02");
  page.frames(1);
  EXPECT_FALSE(page.shows("Keyboard")) << "gone at once";
  // One tap has three effects: the local edit hides the device, the action becomes pending and the
  // question closes.
  EXPECT_EQ(page.f.app.bt.pending, (BluetoothPending{"remove", "BB:BB:BB:BB:BB:02"}));
  EXPECT_FALSE(page.f.app.bt.confirm_remove);
  // A second action is accepted while the removal is still pending; that makes two jobs of this
  // kind.
  page.tap("disconnect:AA:AA:AA:AA:AA:01");
  page.frames(1);
  EXPECT_TRUE(page.shows("working…"));
  EXPECT_EQ(page.f.jobs->count("bluetooth_action"), 2);
}

TEST(BluetoothEndToEnd, StartedActionPolledEverySecondThenEveryFour) {
  FakeDaemon daemon;
  test::ScriptedBluetooth bt(daemon, nlohmann::json::parse(FakeDaemon::sample("bluetooth")), 2);
  PageFrames page(draw_bluetooth_page, kDisplay);
  const DaemonClient client = new_daemon_client(daemon.base(), "t");
  const Instant start = page.f.clock.now();
  std::vector<double> polls;  // seconds since start
  // Kept outside the lambda so that the second run carries on where the first stopped and no job
  // body runs twice.
  std::size_t ran = 0;
  // Frames 250 ms apart; the jobs a frame starts run against the fake
  // before the next frame.
  auto run = [&](std::chrono::milliseconds span) {
    for (auto t = 0ms; t < span; t += 250ms) {
      page.f.online();
      page.frames(1);
      // Goes by index and reads the size again on each pass, because applying a message may add
      // further bodies; the references into the vector are not used after apply.
      for (; ran < page.f.jobs->bodies.size(); ++ran) {
        const auto& [kind, body] = page.f.jobs->bodies[ran];
        if (kind == "bluetooth")
          polls.push_back(std::chrono::duration<double>(page.f.clock.now() - start).count());
        if (auto msg = body(client)) page.f.apply(std::move(*msg));
      }
      // The clock moves after the jobs have run, so their results are stamped with the time of the
      // frame that started them.
      page.f.clock.advance(250ms);
    }
  };
  run(2s);
  // Eight frames from 0 to 1.75 s give one poll: with nothing pending the next would be due after
  // 4 s.
  ASSERT_EQ(polls, (std::vector<double>{0}));
  page.tap("disconnect:AA:BB:CC:DD:EE:FF");
  run(10s);
  EXPECT_EQ(bt.actions(), std::vector<std::string>{"disconnect AA:BB:CC:DD:EE:FF"});
  // Sent at 2 s: pending, so the next frame polls at once (the last poll is
  // 2 s old); the action answers "started", then polls each second until
  // the third one brings the outcome, then every 4 s.
  EXPECT_EQ(polls, (std::vector<double>{0, 2, 3.25, 4.5, 8.75}));
  ASSERT_TRUE(page.f.app.toast);
  EXPECT_EQ(page.f.app.toast->text, "disconnect: done");
  EXPECT_FALSE(page.f.app.bt.pending);
}

}  // namespace
}  // namespace vtl
