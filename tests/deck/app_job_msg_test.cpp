// apply_job_msg over every variant: what it changes, which toast and cue.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "support/deck_app_fixture.hpp"
#include "gamepad/gamepad.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;

// Applies job result messages to an app built by a fixture, then checks the state, toast, sound
// cues and saves that result. A table holds one row per message kind, and a single test runs each
// row on a fresh fixture; the tests after it apply several messages in turn, where the outcome
// depends on what came before. Bound replies carry an origin taken from the app, so the moment it
// is captured decides whether the reply still counts. Time is read from the fixture's clock, which
// moves only when a test advances it, so timestamps can be compared exactly.
FoundRelease release(const char* version) {
  FoundRelease r;
  r.current = "0.7.7";
  r.version = version;
  r.newer = true;
  return r;
}

// Lists no pads and leaves the monitor at its default, so applying it to an app that holds a pad
// also says the pad is gone. The restart tests compare against the default uptime of 100.
DaemonStatus status_named(std::string name, std::uint64_t uptime = 100) {
  DaemonStatus s;
  s.name = std::move(name);
  s.uptime_secs = uptime;
  return s;
}

// The summary is derived from the id (5 gives "s5"), so entries stay distinguishable in failure
// output.
Notification note(std::uint64_t id, std::uint8_t urgency = 0) {
  Notification n;
  n.id = id;
  n.app = "mail";
  n.summary = "s" + std::to_string(id);
  n.urgency = urgency;
  return n;
}

// One message kind and its expected effect. The steps run as setup, msg, check on the same
// fixture; msg must come after setup because it reads the origin, and in one row the Home
// Assistant source, from the prepared app.
struct Row {
  const char* name;
  std::function<void(AppFixture&)> setup;
  std::function<JobMsg(AppFixture&)> msg;
  std::function<void(AppFixture&)> check;
  // Empty means that no toast may appear at all, not that the toast is ignored; toast_text is then
  // unused.
  std::optional<ToastKind> toast;
  std::string toast_text;
  // Compared as a whole list, so an extra or repeated cue fails the row too.
  std::vector<SoundCue> cues;
};

// The lambdas capture nothing, so the table can be built once and run against any fixture. The
// test compares the number of rows with the number of variants, so each row must use a different
// one.
std::vector<Row> rows() {
  auto none = [](AppFixture&) {};
  return {
      {"Status", [](AppFixture& f) {
         // Stands for a poll that is already out: the flag is up and the last number handed out is
         // 1. The reply below carries the same number, which makes it the answer to this poll and
         // lets it lower the flag.
         f.app.link.status_in_flight = true;
         f.app.link.status_seq = 1;
       },
       [](AppFixture& f) {
         JobMsg::Status m{f.origin(), status_named("renamed")};
         m.origin.seq = 1;
         return JobMsg(std::move(m));
       },
       [](AppFixture& f) {
         EXPECT_FALSE(f.app.link.status_in_flight);
         ASSERT_TRUE(f.app.link.computer_status);
         EXPECT_EQ(f.app.config.hosts[0].name, "renamed");
         EXPECT_GT(f.app.config.hosts[0].last_seen_ms, 0u);
         EXPECT_EQ(f.app.link.status_received_at, f.clock.now());
         EXPECT_TRUE(f.saves.empty()) << "the rename is written by the next save";
       },
       std::nullopt, "", {}},
      {"Paired", [](AppFixture& f) { f.app.link.pair_in_flight = true; },
       [](AppFixture&) {
         PairResponse r{"tok", "Office", "pc2", "1.0", 47830};
         return JobMsg(JobMsg::Paired{" 10.0.0.2:47830 ", r});
       },
       [](AppFixture& f) {
         EXPECT_FALSE(f.app.link.pair_in_flight);
         // "pc2" is not among the known hosts, so it is appended after the fixture's own one and
         // becomes active. Pairing with a known id updates the entry instead, as the last test
         // shows.
         ASSERT_EQ(f.app.config.hosts.size(), 2u);
         EXPECT_EQ(f.app.config.hosts[1].url, "http://10.0.0.2:47830");
         EXPECT_EQ(f.app.config.active_host, "pc2");
         EXPECT_EQ(f.saves.size(), 1u);
         EXPECT_EQ(f.app.nav.page, Page::Home);
       },
       ToastKind::Info, "connected to Office", {SoundCue::Notify}},
      {"Discovered", none, [](AppFixture&) { return JobMsg(JobMsg::Discovered{std::vector<DiscoveryResponse>{}}); },
       [](AppFixture& f) {
         // A search that finds nothing is not an error: the hint goes into the pairing message,
         // with no toast and no cue.
         EXPECT_EQ(f.app.link.pair_message, "no computer found. enter the address manually.");
       },
       std::nullopt, "", {}},
      {"PadCreated", [](AppFixture& f) { f.app.gamepad.pad_creating = true; },
       [](AppFixture& f) {
         // The payload type and the message type share a name; the message wraps the payload
         // together with the origin.
         vtl::PadCreated r{{"7", "deck pad", PadKind::DualSense}, "s3cret"};
         return JobMsg(JobMsg::PadCreated{f.origin(), r});
       },
       [](AppFixture& f) {
         ASSERT_TRUE(f.app.gamepad.active_pad);
         EXPECT_EQ(f.app.gamepad.active_pad->secret, "s3cret");
         // The pad is held twice, as the active pad and in the host's config entry. Both must
         // agree, and the config copy is what needs the save.
         EXPECT_EQ(f.app.config.hosts[0].pad, f.app.gamepad.active_pad);
         EXPECT_TRUE(f.app.link.pad_live);
         EXPECT_FALSE(f.app.gamepad.pad_creating);
         EXPECT_EQ(f.saves.size(), 1u);
       },
       ToastKind::Info, "pad created: «deck pad»", {SoundCue::Notify}},
      {"PadTargetFound",
       [](AppFixture& f) {
         // The message carries the same 3, so it answers the lookup currently awaited. Its address
         // is empty, which turns the reply into an error toast naming the host.
         f.app.gamepad.target_request = 3;
         f.app.link.pad_live = true;
       },
       [](AppFixture&) { return JobMsg(JobMsg::PadTargetFound{3, "desk.lan", std::nullopt}); }, none,
       ToastKind::Error, "no address for the gamepad stream: desk.lan", {SoundCue::Error}},
      {"MonitorStarted", [](AppFixture& f) { f.app.link.computer_status = status_named("pc"); },
       [](AppFixture& f) {
         MonitorStatus m;
         m.running = true;
         m.backend_label = "wlroots";
         return JobMsg(JobMsg::MonitorStarted{f.origin(), m});
       },
       [](AppFixture& f) {
         // The result is written into the status already held, which is why the setup provides
         // one. Without a held status only the toast appears, as MonitorReplies checks.
         EXPECT_TRUE(f.app.link.computer_status->monitor.running);
         // The request time is set five seconds into the past instead of to now, which brings the
         // next status poll forward.
         EXPECT_EQ(f.app.link.status_requested_at, f.clock.now() - 5s);
       },
       ToastKind::Info, "screen started · wlroots", {SoundCue::Notify}},
      {"MonitorStopped",
       [](AppFixture& f) {
         // The stream needs a receiver and a shared flag to be constructed. Nothing is sent
         // through it; the check only looks at whether the optional was emptied.
         auto [tx, rx] = make_channel<std::string>(2);
         f.app.share.screen_stream.emplace(std::move(rx), std::make_shared<std::atomic<bool>>(false));
       },
       [](AppFixture& f) { return JobMsg(JobMsg::MonitorStopped{f.origin(), MonitorStatus{}}); },
       [](AppFixture& f) { EXPECT_FALSE(f.app.share.screen_stream); }, ToastKind::Info, "screen stopped",
       {SoundCue::Notify}},
      {"Notifications", [](AppFixture& f) { f.app.notes.in_flight = true; },
       [](AppFixture& f) {
         return JobMsg(JobMsg::Notifications{f.origin(), std::vector<Notification>{note(5), note(3, 2)}});
       },
       [](AppFixture& f) {
         const auto& n = f.app.notes;
         EXPECT_FALSE(n.in_flight);
         ASSERT_EQ(n.live.size(), 2u);
         // The reply lists 5 before 3, but the list is kept in ascending id order, so 3 comes
         // first. The feed position takes the highest id, 5.
         EXPECT_EQ(n.live[0].id, 3u);
         EXPECT_EQ(n.after_id, 5u);
         EXPECT_EQ(n.popups.size(), 2u);
         // Both entries are new, so each counts as unread and gets a popup, yet the row expects
         // one Notify cue for the whole batch.
         EXPECT_EQ(n.unread_count, 2u);
         EXPECT_EQ(n.log.size(), 2u);
       },
       std::nullopt, "", {SoundCue::Notify}},
      {"NotificationLog",
       [](AppFixture& f) {
         f.app.notes.live = {note(1), note(2)};
         f.app.notes.read_ids = {1, 2};
         f.app.notes.log_in_flight = true;
       },
       [](AppFixture& f) { return JobMsg(JobMsg::NotificationLog{f.origin(), std::vector<Notification>{note(2)}}); },
       [](AppFixture& f) {
         const auto& n = f.app.notes;
         EXPECT_TRUE(n.log_loaded);
         // The log replaces the list instead of adding to it. Only 2 is in the reply, so 1 leaves
         // the list and its read mark goes with it; the one entry left is read, so unread is 0.
         ASSERT_EQ(n.live.size(), 1u);
         EXPECT_EQ(n.read_ids, (std::set<std::uint64_t>{2}));
         EXPECT_EQ(n.unread_count, 0u);
       },
       std::nullopt, "", {}},
      {"HaStates", [](AppFixture& f) { f.app.ha.in_flight = true; },
       [](AppFixture& f) {
         vtl::HaStates s;
         s.entities = {HaEntity{"light.desk"}};
         s.fetched_ms = 5;
         s.connected = true;
         // Besides the origin, the reply names the Home Assistant source it was asked for; here it
         // is the one in use.
         return JobMsg(JobMsg::HaStates{f.origin(), s, f.app.ha.source});
       },
       [](AppFixture& f) {
         EXPECT_TRUE(f.app.ha.loaded);
         EXPECT_TRUE(f.app.ha.connected);
         EXPECT_EQ(f.app.ha.entities.size(), 1u);
         EXPECT_EQ(f.app.ha.requested_at, f.clock.now());
       },
       std::nullopt, "", {}},
      {"HaCall", [](AppFixture& f) { f.app.ha.pending.states["switch.b"] = {"on", f.clock.now(), 7}; },
       [](AppFixture&) { return JobMsg(JobMsg::HaCall{7, HaCallResult::failed(500, 0, "Home Assistant: HTTP 500: x")}); },
       [](AppFixture& f) { EXPECT_TRUE(f.app.ha.pending.empty()); }, ToastKind::Error, "Home Assistant: HTTP 500: x",
       {SoundCue::Error}},
      {"Media", [](AppFixture& f) { f.app.media.position_hold = 42.0; },
       [](AppFixture& f) {
         MediaState s;
         // Differs from the held 42.0 on purpose. While a hold is set, the held position wins over
         // the reported one, so the check expects 42 and not 7.
         s.position = 7;
         s.error = "no player";
         return JobMsg(JobMsg::Media{f.origin(), s});
       },
       [](AppFixture& f) {
         ASSERT_TRUE(f.app.media.media);
         EXPECT_EQ(f.app.media.media->position, 42.0);
         EXPECT_EQ(f.app.media.error, "no player");
       },
       std::nullopt, "", {}},
      {"MediaArt", [](AppFixture& f) { f.app.media.art_key = "b"; },
       [](AppFixture& f) { return JobMsg(JobMsg::MediaArt{f.origin(), "a", std::string("png")}); },
       [](AppFixture& f) { EXPECT_FALSE(f.app.media.art_pending) << "a cover for another art id is dropped"; },
       std::nullopt, "", {}},
      {"HaCategories", none, [](AppFixture&) { return JobMsg(JobMsg::HaCategories{err("denied (HTTP 403)")}); },
       none, ToastKind::Error, "denied (HTTP 403)", {SoundCue::Error}},
      {"HaPresets", none,
       [](AppFixture&) { return JobMsg(JobMsg::HaPresets{std::vector<HaPreset>{{"p1"}}}); },
       [](AppFixture& f) { EXPECT_EQ(f.app.ha.presets.size(), 1u); }, std::nullopt, "", {}},
      {"UpdateCheck", [](AppFixture& f) { f.app.sys.update_check_running = true; },
       [](AppFixture&) { return JobMsg(JobMsg::UpdateCheck{release("0.8.0")}); },
       [](AppFixture& f) {
         // Goes up together with the toast. Once it is up, a later check that finds another
         // version stays quiet, as TextResultsAndUpdateAnnouncement shows.
         EXPECT_TRUE(f.app.sys.update_notified);
         EXPECT_FALSE(f.app.sys.update_check_running);
         ASSERT_TRUE(f.app.sys.found_release);
       },
       ToastKind::Info, "update available 0.8.0 · current 0.7.7", {SoundCue::Notify}},
      {"UpdateDownloaded", [](AppFixture& f) { f.app.sys.update_downloading = true; },
       [](AppFixture&) { return JobMsg(JobMsg::UpdateDownloaded{std::string("/tmp/u.AppImage")}); },
       [](AppFixture& f) {
         EXPECT_EQ(f.app.sys.downloaded_update_path, "/tmp/u.AppImage");
         EXPECT_FALSE(f.app.sys.update_downloading);
       },
       ToastKind::Info, "update downloaded", {SoundCue::Notify}},
      {"UpdateInstalled", none, [](AppFixture&) { return JobMsg(JobMsg::UpdateInstalled{std::string("restart")}); },
       [](AppFixture& f) { EXPECT_TRUE(f.app.sys.update_installed); }, ToastKind::Info, "restart",
       {SoundCue::Notify}},
      {"ComponentsInstalled",
       [](AppFixture& f) {
         // Starting from an empty list proves that the one entry seen afterwards comes from a new
         // component check, made even though the install failed.
         f.app.sys.components.clear();
         f.app.sys.components_installing = true;
       },
       [](AppFixture&) { return JobMsg(JobMsg::ComponentsInstalled{err("sudo: wrong password")}); },
       [](AppFixture& f) {
         // The failure text is kept as the output as well as shown in the toast.
         EXPECT_EQ(f.app.sys.components_output, "sudo: wrong password");
         EXPECT_EQ(f.app.sys.components.size(), 1u) << "checked again";
         EXPECT_FALSE(f.app.sys.components_installing);
       },
       ToastKind::Error, "sudo: wrong password", {SoundCue::Error}},
      {"AudioState", [](AppFixture& f) { f.app.sound.audio_start_pending = true; },
       [](AppFixture& f) { return JobMsg(JobMsg::AudioState{f.origin(), err("boom")}); },
       [](AppFixture& f) {
         EXPECT_EQ(f.app.sound.audio_error, "boom");
         EXPECT_FALSE(f.app.sound.audio_start_pending);
       },
       ToastKind::Error, "звук: boom", {SoundCue::Error}},
      {"AudioSources", none,
       [](AppFixture& f) { return JobMsg(JobMsg::AudioSources{f.origin(), std::vector<AudioApp>{{"mpv"}}}); },
       [](AppFixture& f) {
         EXPECT_EQ(f.app.sound.audio_sources.size(), 1u);
         EXPECT_EQ(f.app.sound.audio_sources_at, f.clock.now());
       },
       std::nullopt, "", {}},
      {"Spectrum", [](AppFixture& f) { f.app.spectrum.in_flight = true; },
       [](AppFixture& f) {
         return JobMsg(JobMsg::Spectrum{f.origin(), vtl::Spectrum{.bands = std::vector<float>(24, 0.5f)}});
       },
       [](AppFixture& f) {
         EXPECT_FALSE(f.app.spectrum.in_flight);
         ASSERT_TRUE(f.app.spectrum.bands);
         // The next fetch is due 33 ms after the reply is applied, which allows about 30 updates a
         // second.
         EXPECT_EQ(f.app.spectrum.due_at, f.clock.now() + 33ms);
       },
       std::nullopt, "", {}},
      {"TextResult", none, [](AppFixture&) { return JobMsg(JobMsg::TextResult{std::string()}); },
       [](AppFixture& f) { EXPECT_EQ(f.app.link.status_requested_at, f.clock.now() - 5s); }, std::nullopt, "", {}},
      {"Battery", none,
       [](AppFixture&) { return JobMsg(JobMsg::Battery{HeadsetBattery{"buds", 80}}); },
       [](AppFixture& f) { EXPECT_EQ(f.app.sys.headset_battery, (HeadsetBattery{"buds", 80})); }, std::nullopt, "",
       {}},
      {"AddonStore", [](AppFixture& f) { f.app.addons.store_busy = true; },
       [](AppFixture&) {
         return JobMsg(JobMsg::AddonStore{{CatalogEntry{"a", "A"}}, "store 2: offline"});
       },
       [](AppFixture& f) {
         EXPECT_FALSE(f.app.addons.store_busy);
         // Entries and errors arrive in one message: one store being offline does not discard what
         // the others returned.
         EXPECT_EQ(f.app.addons.store_entries.size(), 1u);
         EXPECT_EQ(f.app.addons.store_errors, "store 2: offline");
       },
       std::nullopt, "", {}},
      {"AddonInstalled", [](AppFixture& f) { f.app.addons.installing_addon = "clocks"; },
       [](AppFixture&) {
         AddonManifest manifest;
         manifest.id = "clocks";
         manifest.name = "Clocks";
         return JobMsg(JobMsg::AddonInstalled{JobMsg::AddonInstalled::Done{{"/nowhere/clocks", manifest}, "nope"}});
       },
       [](AppFixture& f) {
         EXPECT_FALSE(f.app.addons.installing_addon);
         // The install on this side succeeded and only the computer's part failed with "nope". The
         // addon is therefore still enabled and saved, while the toast and cue report an error.
         EXPECT_EQ(f.app.config.addons.enabled, std::vector<std::string>{"clocks"});
         EXPECT_EQ(f.saves.size(), 1u);
       },
       ToastKind::Error, "addon installed: Clocks; computer: nope", {SoundCue::Error}},
      {"Apps", [](AppFixture& f) { f.app.apps.in_flight = true; },
       [](AppFixture& f) { return JobMsg(JobMsg::Apps{f.origin(), std::vector<AppEntry>{{"firefox", "Firefox"}}}); },
       [](AppFixture& f) {
         EXPECT_FALSE(f.app.apps.in_flight);
         EXPECT_EQ(f.app.apps.apps.size(), 1u);
       },
       std::nullopt, "", {}},
      {"AppIcon", [](AppFixture& f) { f.app.apps.icons_requested.insert("firefox"); },
       [](AppFixture& f) { return JobMsg(JobMsg::AppIcon{f.origin(), "firefox", err("404")}); },
       [](AppFixture& f) {
         // A failed icon moves from the requested set to the failed set, so it is no longer
         // counted as being on its way.
         EXPECT_TRUE(f.app.apps.icons_requested.empty());
         EXPECT_TRUE(f.app.apps.icons_failed.count("firefox"));
       },
       std::nullopt, "", {}},
      {"Bluetooth", [](AppFixture& f) { f.app.bt.in_flight = true; },
       [](AppFixture& f) {
         return JobMsg(JobMsg::Bluetooth{f.origin(), DaemonError{"timed out", 0, CURLE_OPERATION_TIMEDOUT}});
       },
       [](AppFixture& f) {
         EXPECT_FALSE(f.app.bt.in_flight);
         // The sentence is chosen from the curl timeout code; the error's own text, "timed out",
         // is not what gets shown.
         EXPECT_EQ(f.app.bt.error, "the computer did not answer in time");
         // The request time is stamped on failure too, not only when a list arrives.
         EXPECT_EQ(f.app.bt.requested_at, f.clock.now());
       },
       std::nullopt, "", {}},
      {"BluetoothAction", [](AppFixture& f) { f.app.bt.pending_since = f.clock.now(); },
       [](AppFixture& f) {
         return JobMsg(JobMsg::BluetoothAction{f.origin(), std::make_pair(std::string("paired"), false)});
       },
       [](AppFixture& f) { EXPECT_FALSE(f.app.bt.pending_since); }, ToastKind::Info, "paired", {SoundCue::Notify}},
      {"MuteToggled",
       [](AppFixture& f) {
         f.app.sys.volume = 0;
         f.app.sys.muted = true;
       },
       [](AppFixture&) { return JobMsg(JobMsg::MuteToggled{false}); },
       [](AppFixture& f) {
         EXPECT_FALSE(f.app.sys.muted);
         // Unmuting at volume 0 would still be silent, so the volume is raised to 30.
         EXPECT_EQ(f.app.sys.volume, 30);
       },
       std::nullopt, "", {}},
      {"DeckLevels", [](AppFixture& f) { f.app.sys.levels_in_flight = true; },
       [](AppFixture&) { return JobMsg(JobMsg::DeckLevels{std::nullopt, 55, true}); },
       [](AppFixture& f) {
         EXPECT_FALSE(f.app.sys.levels_in_flight);
         EXPECT_EQ(f.app.sys.volume, 55);
         EXPECT_TRUE(f.app.sys.muted);
         // The reply has no brightness but does have a volume and a mute state. The missing value
         // stays empty and does not keep the other two from being applied.
         EXPECT_FALSE(f.app.sys.brightness);
       },
       std::nullopt, "", {}},
      {"NotificationActivated",
       [](AppFixture& f) {
         f.app.notes.live = {note(4)};
         // The popup carries id 4, the same as the listed notification. Activation has to remove
         // both, matched by that id.
         f.app.notes.popups.push_back({"mail", "", "", "", f.clock.now(), 4, 0});
       },
       [](AppFixture& f) { return JobMsg(JobMsg::NotificationActivated{f.origin(), 4, {}}); },
       [](AppFixture& f) {
         EXPECT_TRUE(f.app.notes.live.empty());
         EXPECT_TRUE(f.app.notes.popups.empty());
       },
       std::nullopt, "", {}},
      {"DeckFrameSent", [](AppFixture& f) { f.app.share.deck_frame_in_flight = true; },
       [](AppFixture& f) {
         return JobMsg(JobMsg::DeckFrameSent{f.origin(), DaemonError{"refused", 0, CURLE_COULDNT_CONNECT}});
       },
       [](AppFixture& f) {
         EXPECT_FALSE(f.app.share.deck_frame_in_flight);
         // As with Bluetooth, the text follows from the curl code, here a refused connection. It
         // stays in the sharing state and raises no toast.
         EXPECT_EQ(f.app.share.share_frame_error, "the computer is not answering");
       },
       std::nullopt, "", {}},
      {"DeckWant", none, [](AppFixture& f) { return JobMsg(JobMsg::DeckWant{f.origin(), true}); },
       [](AppFixture& f) {
         EXPECT_TRUE(f.app.share.deck_wanted);
         EXPECT_EQ(f.app.share.deck_want_requested_at, f.clock.now());
       },
       std::nullopt, "", {}},
      {"PcVolume", none, [](AppFixture& f) { return JobMsg(JobMsg::PcVolume{f.origin(), 150}); },
       [](AppFixture& f) {
         // The reply says 150; the stored volume is capped at 100.
         EXPECT_EQ(f.app.media.pc_volume, 100);
         EXPECT_EQ(f.app.media.pc_volume_at, f.clock.now());
       },
       std::nullopt, "", {}},
  };
}

TEST(ApplyJobMsg, EveryVariant) {
  const auto table = rows();
  // A variant added to JobMsg without a row here makes the sizes differ and stops the test before
  // any row runs.
  ASSERT_EQ(table.size(), std::variant_size_v<JobMsg::Variant>);
  for (const Row& row : table) {
    // Adds the row's name to each failure inside the loop, since the line number alone is the same
    // for all rows.
    SCOPED_TRACE(row.name);
    AppFixture f;
    // The expected toast texts are English, so the language is fixed before any message is
    // applied.
    f.app.lang = UiLang::English;
    // Moves the clock off its starting point, so a time stamped while applying differs from one
    // left at the start.
    f.clock.advance_s(10);
    row.setup(f);
    f.apply(row.msg(f));
    // An ASSERT inside the check only returns from that lambda; the toast and cue checks below
    // still run for the row.
    row.check(f);
    if (row.toast) {
      // Guards the dereferences below. It sits in the test body, so a missing toast ends the whole
      // loop, not just this row.
      ASSERT_TRUE(f.app.toast);
      EXPECT_EQ(f.app.toast->kind, *row.toast);
      EXPECT_EQ(f.app.toast->text, row.toast_text);
      EXPECT_EQ(f.app.toast->shown_at, f.clock.now());
    } else {
      // The streamed text is evaluated only when the expectation fails, which is when a toast
      // exists, so the dereference never meets an empty optional.
      EXPECT_FALSE(f.app.toast) << f.app.toast->text;
    }
    EXPECT_EQ(f.cues, row.cues);
  }
}

// Every reply bound to a computer is void once another computer (or a newer
// generation of the same one) is active.
TEST(ApplyJobMsg, LateRepliesOfAnotherComputerChangeNothing) {
  DeckConfig c = AppFixture::with_host();
  c.hosts.push_back(test::test_host("pc2", "other"));
  AppFixture f(c);
  f.app.lang = UiLang::English;
  f.app.gamepad.active_pad = DeckPad{"9", "pad", PadKind::Xbox360, "k", 1};
  // Must be taken before the switch: it records the first computer and its generation, and every
  // reply below reuses it.
  const JobOrigin old = f.origin();
  // Switch to pc2 the way the computers page does.
  f.app.config.active_host = "pc2";
  ++f.app.link.generation;
  // Taken after the switch, so any difference found later was caused by the replies and not by the
  // switch itself.
  const DeckConfig before = f.app.config;

  JobMsg::Status st{old, status_named("hijacked")};
  // Matches the link's number set on the next line, so the status is not dropped for its age. Only
  // the origin is left to reject it.
  st.origin.seq = 1;
  f.app.link.status_seq = 1;
  f.apply(std::move(st));
  f.apply(JobMsg::PadCreated{old, vtl::PadCreated{{"1", "x", PadKind::Xbox360}, "s"}});
  f.apply(JobMsg::Notifications{old, std::vector<Notification>{note(50)}});
  f.apply(JobMsg::MonitorStarted{old, MonitorStatus{}});

  EXPECT_EQ(f.app.config, before);
  EXPECT_FALSE(f.app.link.computer_status);
  EXPECT_EQ(f.app.gamepad.active_pad->id, "9");
  EXPECT_EQ(f.app.notes.after_id, 0u) << "the new computer's feed starts at 0";
  EXPECT_TRUE(f.app.notes.live.empty());
  EXPECT_FALSE(f.app.toast);
  EXPECT_TRUE(f.cues.empty());

  // Same id, older generation: a switch away and back.
  f.app.config.active_host = "pc1";
  // The id is "pc1" again and matches the old origin. The generation has been raised twice since,
  // and that alone tells the late reply apart.
  ++f.app.link.generation;
  f.apply(JobMsg::Notifications{old, std::vector<Notification>{note(50)}});
  EXPECT_TRUE(f.app.notes.live.empty());
}

// Replies can arrive out of order. Number 2 is applied first and number 1 follows while number 3
// is out; since 1 is below the last applied 2, it must change neither the status, nor the host's
// name, nor the flag.
TEST(ApplyJobMsg, StatusOlderThanTheLastAppliedIsDropped) {
  AppFixture f;
  f.app.link.status_seq = 2;
  f.app.link.status_in_flight = true;
  JobMsg::Status newer{f.origin(), status_named("new")};
  newer.origin.seq = 2;
  JobMsg::Status older{f.origin(), status_named("old")};
  older.origin.seq = 1;
  f.apply(std::move(newer));
  EXPECT_FALSE(f.app.link.status_in_flight);
  f.app.link.status_in_flight = true;  // a third job is out
  f.app.link.status_seq = 3;
  f.apply(std::move(older));
  EXPECT_EQ(f.app.link.computer_status->name, "new");
  EXPECT_EQ(f.app.config.hosts[0].name, "new");
  EXPECT_TRUE(f.app.link.status_in_flight) << "the running job keeps its flag";
}

TEST(ApplyJobMsg, StatusFailureKeepsTheLastGoodStatus) {
  AppFixture f;
  f.apply(JobMsg::Status{f.origin(), status_named("desk")});
  const auto received = f.app.link.status_received_at;
  // Time has to pass here, or a failure that wrongly refreshed the receive time would go
  // unnoticed.
  f.clock.advance_s(1);
  f.apply(JobMsg::Status{f.origin(), err("timed out")});
  EXPECT_EQ(f.app.link.status_error, "timed out");
  ASSERT_TRUE(f.app.link.computer_status);
  EXPECT_EQ(f.app.link.status_received_at, received);
  f.apply(JobMsg::Status{f.origin(), status_named("desk")});
  // The next good status clears the error left by the failed one.
  EXPECT_TRUE(f.app.link.status_error.empty());
}

TEST(ApplyJobMsg, DaemonRestartForgetsHomeAssistantData) {
  // A restart is recognised by uptime going backwards, with a small tolerance. The clock stands
  // still between the two statuses: a fall from 100 to 98 is accepted, a fall to 97 counts as a
  // restart.
  for (auto [uptime, forgotten] : {std::pair{97u, true}, std::pair{98u, false}}) {
    AppFixture f;
    f.apply(JobMsg::Status{f.origin(), status_named("desk", 100)});
    f.app.ha.entities = {HaEntity{"light.a"}};
    f.app.ha.areas = {"kitchen"};
    f.app.ha.loaded = true;
    f.app.ha.pending.states["light.a"] = PendingHaState{"on", f.clock.now()};
    f.apply(JobMsg::Status{f.origin(), status_named("desk", uptime)});
    EXPECT_EQ(f.app.ha.entities.empty(), forgotten) << uptime;
    EXPECT_EQ(f.app.ha.pending.states.empty(), forgotten) << uptime;
    EXPECT_EQ(f.app.ha.loaded, !forgotten);
    EXPECT_EQ(f.app.ha.areas.size(), 1u) << "areas are kept";
  }
}

// A poll that was out when the restart showed asked the old run: its list
// would put the feed position back past the new numbering.
TEST(ApplyJobMsg, DaemonRestartStartsTheNotificationsAfresh) {
  AppFixture f;
  f.apply(JobMsg::Status{f.origin(), status_named("desk", 100)});
  // Taken before the restart, so it stands for a poll sent to the old run. After the restart,
  // calling the same function gives an origin that is accepted.
  const JobOrigin old_run = notification_origin(f.app);
  f.apply(JobMsg::Notifications{old_run, std::vector<Notification>{{.id = 318, .summary = "old"}}});
  ASSERT_EQ(f.app.notes.after_id, 318u);
  f.app.notes.in_flight = true;
  // Uptime falls from 100 to 5, a restart. The new run numbers from low ids again, so keeping the
  // position at 318 would make its first notifications look already seen.
  f.apply(JobMsg::Status{f.origin(), status_named("desk", 5)});
  EXPECT_TRUE(f.app.notes.live.empty());
  EXPECT_TRUE(f.app.notes.log.empty());
  EXPECT_TRUE(f.app.notes.popups.empty());
  EXPECT_EQ(f.app.notes.after_id, 0u);
  EXPECT_FALSE(f.app.notes.in_flight) << "the next frame polls from id 0";
  f.app.notes.in_flight = true;
  f.apply(JobMsg::Notifications{old_run, std::vector<Notification>{{.id = 319, .summary = "late"}}});
  EXPECT_TRUE(f.app.notes.live.empty()) << "a late reply of the old run is dropped";
  EXPECT_TRUE(f.app.notes.in_flight) << "and leaves the new poll's flag alone";
  // Id 1 is far below the old 318 and is still accepted, because the position went back to 0
  // first.
  f.apply(JobMsg::Notifications{notification_origin(f.app), std::vector<Notification>{{.id = 1, .summary = "new"}}});
  ASSERT_EQ(f.app.notes.live.size(), 1u);
  EXPECT_EQ(f.app.notes.after_id, 1u);
}

TEST(ApplyJobMsg, StatusWithoutTheDecksPadForgetsIt) {
  AppFixture f;
  f.app.lang = UiLang::English;
  f.app.gamepad.active_pad = DeckPad{"3", "pad", PadKind::Xbox360, "k", 1};
  f.app.config.hosts[0].pad = f.app.gamepad.active_pad;
  f.app.link.pad_live = true;
  DaemonStatus s = status_named("desk");
  // The first status lists pad 3, the same id as the deck's pad, so the pad stays. The second
  // lists none, and that absence makes the app forget it.
  s.pads = {PadInfo{"3", "pad", PadKind::Xbox360}};
  f.apply(JobMsg::Status{f.origin(), s});
  EXPECT_TRUE(f.app.gamepad.active_pad);

  f.apply(JobMsg::Status{f.origin(), status_named("desk")});
  EXPECT_FALSE(f.app.gamepad.active_pad);
  EXPECT_FALSE(f.app.config.hosts[0].pad);
  EXPECT_FALSE(f.app.link.pad_live);
  // The new host name alone triggers no save, so the single one recorded comes from dropping the
  // pad.
  EXPECT_EQ(f.saves.size(), 1u);
  ASSERT_TRUE(f.app.toast);
  EXPECT_EQ(f.app.toast->text, "the virtual pad is gone on the computer — create a new one");
}

TEST(ApplyJobMsg, PadStreamTargetAndItsEnd) {
  AppFixture f;
  auto [tx, rx] = make_channel<PadStreamControl>();
  // The channel has to be in place before the pad is created, because the commands are sent while
  // the message is being applied.
  f.app.pad_commands = tx;
  f.apply(JobMsg::PadCreated{f.origin(), vtl::PadCreated{{"5", "pad", PadKind::Xbox360}, "sec"}});
  auto target = rx.try_recv();
  ASSERT_TRUE(target);
  auto* t = std::get_if<PadStreamControl::Target>(&target->v);
  ASSERT_TRUE(t && t->target);
  // The target is already there when apply returns, so this host needs no separate address lookup.
  // The pad's text id "5" becomes the number 5.
  EXPECT_EQ(t->target->addr, *literal_socket_address("127.0.0.1", 47831));
  EXPECT_EQ(t->target->pad, 5u);
  EXPECT_EQ(t->target->secret, "sec");
  EXPECT_EQ(rx.try_recv(), PadStreamControl{PadStreamControl::Live{true}}) << "the target, then the live flag";

  f.apply(JobMsg::Status{f.origin(), status_named("desk")});  // the pad is not listed
  // Shutting down sends the commands in the opposite order to starting: first the live flag goes
  // off, then the target is cleared.
  auto off = rx.try_recv();
  auto none = rx.try_recv();
  ASSERT_TRUE(off && none);
  EXPECT_EQ(*off, PadStreamControl{PadStreamControl::Live{false}});
  EXPECT_EQ(*none, PadStreamControl{PadStreamControl::Target{std::nullopt}});
}

TEST(ApplyJobMsg, MonitorReplies) {
  AppFixture f;
  f.app.lang = UiLang::English;
  MonitorStatus stopped;
  f.apply(JobMsg::MonitorStarted{f.origin(), stopped});
  // The reply to a start request is judged by its running flag. When it is not running, the toast
  // says stopped, still as Info and not as an error.
  EXPECT_EQ(f.app.toast->text, "screen stopped");
  EXPECT_EQ(f.app.toast->kind, ToastKind::Info);
  MonitorStatus noted;
  noted.running = true;
  noted.note = "add a virtual output first";
  f.apply(JobMsg::MonitorStarted{f.origin(), noted});
  // A note from the computer takes the place of the usual "screen started" text.
  EXPECT_EQ(f.app.toast->text, "add a virtual output first");
  EXPECT_FALSE(f.app.link.computer_status) << "no status held: only the toast";
}

TEST(ApplyJobMsg, TextResultsAndUpdateAnnouncement) {
  AppFixture f;
  f.app.lang = UiLang::English;
  f.clock.advance_s(10);
  f.apply(JobMsg::TextResult{err("no route")});
  EXPECT_EQ(f.app.toast->kind, ToastKind::Error);
  EXPECT_NE(f.app.link.status_requested_at, f.clock.now() - 5s) << "a failure does not hurry the poll";
  f.apply(JobMsg::TextResult{std::string("done")});
  EXPECT_EQ(f.app.toast->text, "done");

  // Cleared before each check, so a toast seen afterwards can only come from the message just
  // applied.
  f.app.toast.reset();
  f.apply(JobMsg::UpdateCheck{release("0.8.0")});
  EXPECT_TRUE(f.app.toast);
  f.app.toast.reset();
  f.apply(JobMsg::UpdateCheck{release("0.8.1")});
  EXPECT_FALSE(f.app.toast) << "announced once per run";
  EXPECT_EQ(f.app.sys.found_release->version, "0.8.1");
  f.apply(JobMsg::UpdateCheck{err("h · o/r: HTTP 500: x")});
  EXPECT_FALSE(f.app.toast) << "a failed check raises no toast";
  EXPECT_EQ(f.app.sys.update_error, "h · o/r: HTTP 500: x");
  EXPECT_EQ(f.app.sys.found_release->version, "0.8.1") << "a failed check keeps the release";
}

TEST(ApplyJobMsg, NotificationListKeepsTheNewestEighty) {
  AppFixture f;
  std::vector<Notification> many;
  for (std::uint64_t id = 1; id <= 90; ++id) many.push_back(note(id));
  f.app.notes.read_ids = {1, 90};
  f.apply(JobMsg::Notifications{f.origin(), many});
  ASSERT_EQ(f.app.notes.live.size(), 80u);
  // Of ids 1 to 90 the last 80 stay, so the list starts at 11.
  EXPECT_EQ(f.app.notes.live.front().id, 11u);
  EXPECT_EQ(f.app.notes.read_ids, (std::set<std::uint64_t>{90}));
  // Id 1 was trimmed and its read mark went with it, so only 90 is still read: 80 listed less 1
  // read leaves 79 unread.
  EXPECT_EQ(f.app.notes.unread_count, 79u);
  // Ninety new notifications leave only three popups, with the newest last.
  EXPECT_EQ(f.app.notes.popups.size(), 3u);
  EXPECT_EQ(f.app.notes.popups.back().id, 90u);

  // Already listed ones are not new: no cue, no popup.
  f.cues.clear();
  f.apply(JobMsg::Notifications{f.origin(), std::vector<Notification>{note(90)}});
  EXPECT_TRUE(f.cues.empty());

  // On the notifications page nothing pops up and nothing sounds.
  f.app.nav.page = Page::Notifications;
  f.apply(JobMsg::Notifications{f.origin(), std::vector<Notification>{note(91)}});
  EXPECT_TRUE(f.cues.empty());
  // Still 90: notification 91 was applied but got no popup.
  EXPECT_EQ(f.app.notes.popups.back().id, 90u);
}

TEST(ApplyJobMsg, PairingAgainUpdatesInPlaceAndKeepsThePad) {
  AppFixture f;
  f.app.config.hosts[0].pad = DeckPad{"1", "pad", PadKind::Xbox360, "k", 1};
  const auto gen = f.app.link.generation;
  // The id "pc1" matches the existing host although the address is new, so the token is replaced
  // in that entry and its pad survives.
  f.apply(JobMsg::Paired{"10.0.0.9", PairResponse{"new-token", "Desk", "pc1", "1", 47830}});
  ASSERT_EQ(f.app.config.hosts.size(), 1u);
  EXPECT_EQ(f.app.config.hosts[0].token, "new-token");
  EXPECT_TRUE(f.app.config.hosts[0].pad);
  EXPECT_GT(f.app.link.generation, gen) << "jobs holding the old token are void";
}

}  // namespace
}  // namespace vtl
