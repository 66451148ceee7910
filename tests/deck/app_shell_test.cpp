// The shell's plain rules: window mode, construction, toasts and saving,
// the job queue, the next frame's deadline.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/cli.hpp"
#include "app/update.hpp"
#include "timers/timers.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/temp_env.hpp"
#include "notifications/notifications.hpp"
#include "sys/sys.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;

// Checks the app's rules by calling its functions directly, without drawing a frame. Most tests
// build an AppFixture, call a function with the time from the fixture's clock, then read the app's
// state and what the fixture recorded: saved configs, sound cues and started jobs. Time moves in
// those tests when they advance that clock, which is how limits such as 400 ms are checked to the
// millisecond. The job queue tests use real threads and short sleeps instead, and one saving test
// uses the default services to write a real file under a temporary home.
TEST(WindowMode, FirstRuleThatAppliesWins) {
  struct Case {
    bool windowed, fullscreen, env_windowed, env_fullscreen, gamescope, deck;
    bool want_fullscreen;
  };
  // Each row sets its deciding flag alongside lower-ranked ones where order matters. The first row
  // has --windowed, --fullscreen and the Deck flag all true and still wants a window, so moving
  // --windowed down the order would fail it.
  const Case cases[] = {
      {true, true, false, false, false, true, false},   // --windowed beats --fullscreen
      {false, true, true, false, false, false, true},   // --fullscreen beats VTL_WINDOWED
      {false, false, true, true, true, true, false},    // VTL_WINDOWED
      {false, false, false, true, false, false, true},  // VTL_FULLSCREEN
      {false, false, false, false, true, false, true},  // the handheld's compositor
      {false, false, false, false, false, true, true},  // Steam Deck hardware
      {false, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    Cli cli;
    cli.windowed = c.windowed;
    cli.fullscreen = c.fullscreen;
    int deck_asked = 0;
    // The hardware check is passed as a callback so that the test can count its calls. It must run
    // once when nothing ranked above it has decided, and not at all otherwise.
    WindowEnv env{c.env_windowed, c.env_fullscreen, c.gamescope, [&] {
                    ++deck_asked;
                    return c.deck;
                  }};
    EXPECT_EQ(choose_fullscreen(cli, env), c.want_fullscreen)
        << c.windowed << c.fullscreen << c.env_windowed << c.env_fullscreen << c.gamescope << c.deck;
    const bool decided_earlier = c.windowed || c.fullscreen || c.env_windowed || c.env_fullscreen || c.gamescope;
    EXPECT_EQ(deck_asked, decided_earlier ? 0 : 1) << "the DMI files are read only when needed";
  }
}

TEST(WindowMode, EmptyVariableCountsAsPresent) {
  test::ScopedEnv w("VTL_WINDOWED", "");
  test::ScopedEnv f("VTL_FULLSCREEN", std::nullopt);
  test::ScopedEnv g("GAMESCOPE_WAYLAND_DISPLAY", "gamescope-0");
  const WindowEnv env = window_env_from_process();
  EXPECT_TRUE(env.vtl_windowed);
  EXPECT_FALSE(env.vtl_fullscreen);
  // GAMESCOPE_WAYLAND_DISPLAY is set and would give fullscreen by itself, so a windowed result
  // shows that the empty VTL_WINDOWED was honoured.
  EXPECT_FALSE(choose_fullscreen(Cli{}, env));
}

TEST(CommandLine, OptionsWithoutShortLetters) {
  const char* argv[] = {"vtl-deck", "--windowed", "--host", " desk ", "--page", "ha", "--config", "x.json", "--reset"};
  // The 9 is the length of argv, program name included, and must change with the array.
  auto parsed = parse_cli(9, argv);
  ASSERT_TRUE(std::holds_alternative<Cli>(parsed));
  const Cli& cli = std::get<Cli>(parsed);
  EXPECT_TRUE(cli.windowed);
  EXPECT_FALSE(cli.fullscreen);
  // The spaces around the host survive: parsing does not trim the value.
  EXPECT_EQ(cli.host, " desk ");
  EXPECT_EQ(cli.page, "ha");
  EXPECT_EQ(cli.config, "x.json");
  EXPECT_TRUE(cli.reset);
  EXPECT_FALSE(cli.print_config);
}

TEST(Construction, FirstComputerBecomesActiveWithItsPad) {
  DeckConfig c;
  c.last_page = "settings";
  c.hosts = {test::test_host("a"), test::test_host("b")};
  c.hosts[0].pad = DeckPad{"1", "pad", PadKind::DualSense, "k", 5};
  AppFixture f(c);
  EXPECT_EQ(f.app.config.active_host, "a");
  EXPECT_EQ(f.app.gamepad.active_pad, c.hosts[0].pad);
  EXPECT_EQ(f.app.nav.page, Page::Settings);
  // Picking the first computer changes the config in memory and does not write it to disk.
  EXPECT_TRUE(f.saves.empty()) << "written by the next save";

  // The id matches neither host, and there is no fallback to the first one. Host "a" still has its
  // pad in this config, yet no pad becomes active.
  c.active_host = "gone";
  AppFixture g(c);
  EXPECT_EQ(g.app.config.active_host, "gone") << "an unknown id stays";
  EXPECT_FALSE(g.app.gamepad.active_pad);
}

// With no hosts the saved page is overruled: "settings" still opens Computers. With a host, a page
// name that is not recognised opens Home.
TEST(Construction, FirstPage) {
  DeckConfig none;
  none.last_page = "settings";
  EXPECT_EQ(AppFixture(none).app.nav.page, Page::Computers) << "nothing paired";
  DeckConfig odd = AppFixture::with_host();
  odd.last_page = "nowhere";
  EXPECT_EQ(AppFixture(odd).app.nav.page, Page::Home);
}

TEST(Construction, TimePointsStartInThePast) {
  AppFixture f;
  const auto now = f.clock.now();
  EXPECT_EQ(f.app.link.status_requested_at, now - 5s);
  EXPECT_EQ(f.app.link.status_received_at, now - 60s);
  // A day back is beyond the 21600 s that release_check_due waits, so a newly built app is due for
  // its first check at once.
  EXPECT_EQ(f.app.sys.last_update_check, now - 86400s);
  EXPECT_EQ(f.app.sys.battery_job_at, now - 60s);
  EXPECT_EQ(f.app.share.deck_want_requested_at, now - 10s);
  EXPECT_EQ(f.app.local_spectrum->at, now - 10s);
  EXPECT_FALSE(f.app.link.computer_status);
  EXPECT_FALSE(f.app.toast);
  EXPECT_EQ(f.app.sys.components.size(), 1u);
  EXPECT_EQ(f.app.applied_zoom, 0.0f);
}

// Out-of-range settings are moved to the nearest limit, not refused: a width of 100 becomes 320, a
// height of 9000 becomes 4320, and 500 fps becomes 120. Zero fps and zero quality both become 1.
TEST(Construction, StreamFormIsClamped) {
  StreamCfg s;
  s.width = 100;
  s.height = 9000;
  s.fps = 0;
  s.quality = 0;
  const StreamForm f = stream_form_from(s);
  EXPECT_EQ(f.width, 320u);
  EXPECT_EQ(f.height, 4320u);
  EXPECT_EQ(f.fps, 1u);
  EXPECT_EQ(f.quality, 1u);
  s.fps = 500;
  s.quality = 200;
  EXPECT_EQ(stream_form_from(s).fps, 120u);
  EXPECT_EQ(stream_form_from(s).quality, 100u);
}

// The flag lowers the upper limit: a scale of 2.0 becomes 1.5 with it and 1.7 without it.
TEST(Construction, UiScaleRange) {
  EXPECT_FLOAT_EQ(clamp_ui_scale(2.0f, true), 1.5f);
  EXPECT_FLOAT_EQ(clamp_ui_scale(2.0f, false), 1.7f);
  EXPECT_FLOAT_EQ(clamp_ui_scale(0.5f, false), 0.75f);
}

TEST(Construction, VtlBind) {
  struct Case {
    const char* value;
    std::optional<std::string> id;
    bool shell;
  };
  // The id is what stands before the colon, and only the exact suffix "shell" sets the flag, so
  // "abc:shellx" binds "abc" without it. A lone ":" still gives a binding, with an empty id,
  // whereas an unset value or bytes that are not valid UTF-8 give none.
  const Case cases[] = {{"abc", "abc", false},           {"abc:shell", "abc", true}, {"abc:shellx", "abc", false},
                        {"abc:other", "abc", false},     {":", "", false},           {":shell", "", true},
                        {"\xff\xfe", std::nullopt, false}, {nullptr, std::nullopt, false}};
  for (const Case& c : cases) {
    auto b = parse_vtl_bind(c.value);
    // The result is reduced to an optional id, so that a rejected value compares equal to nullopt.
    EXPECT_EQ(b ? std::optional<std::string>(b->id) : std::nullopt, c.id) << (c.value ? c.value : "(unset)");
    if (b) { EXPECT_EQ(b->shell, c.shell) << c.value; }
  }
}

TEST(Construction, HelperProgramsAreLookedUpNotRun) {
  test::TempDir bin;
  for (const char* name : {"paplay", "aplay", "grim"}) test::write_file(bin / name, "#!/bin/sh\nexit 1\n");
  // PATH holds the temporary directory alone, so programs installed on the test machine cannot
  // change the result. The stubs exit with 1 and still have to count as present.
  test::ScopedEnv path("PATH", bin.path().string());
  const auto checks = check_deck_components();
  // A missing program keeps its entry, with present false and an empty path, so the entries can be
  // addressed by position.
  ASSERT_EQ(checks.size(), 6u);
  EXPECT_EQ(checks[0].id, "player");
  EXPECT_EQ(checks[0].program, (bin / "paplay").string()) << "the first player found";
  EXPECT_TRUE(checks[0].present);
  EXPECT_FALSE(checks[1].present);
  EXPECT_TRUE(checks[1].program.empty());
  EXPECT_EQ(checks[5].id, "grim");
  EXPECT_TRUE(checks[5].present);
}

TEST(Toast, TheLastOneWinsAndEveryCuePlays) {
  AppFixture f;
  show_toast(f.app, "bad", ToastKind::Error, f.clock.now());
  f.clock.advance_s(1);
  show_toast(f.app, "good", ToastKind::Info, f.clock.now());
  ASSERT_TRUE(f.app.toast);
  EXPECT_EQ(f.app.toast->text, "good");
  EXPECT_EQ(f.app.toast->kind, ToastKind::Info);
  EXPECT_EQ(f.app.toast->shown_at, f.clock.now());
  // The second toast replaces the first after one second, but the first one's cue has already been
  // played and stays in the list.
  EXPECT_EQ(f.cues, (std::vector<SoundCue>{SoundCue::Error, SoundCue::Notify}));
}

TEST(Saving, CopiesTheInterfaceStateThenSaves) {
  AppFixture f;
  f.app.dark = false;
  f.app.lang = UiLang::Ukrainian;
  f.app.deck_view.scale = 1.25f;
  f.app.stream_form.width = 1920;
  f.app.stream_form.backend = MonitorBackend::Vkms;
  // The interface edits its own fields, such as dark and stream_form, and the config takes them
  // over in this call. A field left out of that copy would be saved with its old value.
  sync_and_save_config(f.app, f.clock.now());
  ASSERT_EQ(f.saves.size(), 1u);
  EXPECT_FALSE(f.saves[0].dark);
  EXPECT_EQ(f.saves[0].lang, "uk");
  EXPECT_FLOAT_EQ(f.saves[0].deck_view.scale, 1.25f);
  EXPECT_EQ(f.saves[0].stream.width, 1920u);
  EXPECT_EQ(f.saves[0].stream.backend, MonitorBackend::Vkms);
  EXPECT_FALSE(f.app.toast);
  EXPECT_TRUE(f.cues.empty());

  // A language pack has no code to save unless one is active, so the config falls back to "en".
  f.app.lang = UiLang::Pack;  // no pack active
  sync_and_save_config(f.app, f.clock.now());
  EXPECT_EQ(f.saves.back().lang, "en");
}

TEST(Saving, FailureIsARussianToastAndTheNextChangeRetries) {
  AppFixture f;
  f.app.lang = UiLang::English;
  // While this text is set the fixture's save fails with it. A failed attempt is not added to
  // saves, which is why two calls leave one entry at the end.
  f.save_error = "Read-only file system";
  f.app.dark = false;
  sync_and_save_config(f.app, f.clock.now());
  ASSERT_TRUE(f.app.toast);
  // The message is in Russian although the interface language is English here.
  EXPECT_EQ(f.app.toast->text, "не удалось сохранить: Read-only file system");
  EXPECT_EQ(f.app.toast->kind, ToastKind::Error);
  EXPECT_EQ(f.cues, std::vector<SoundCue>{SoundCue::Error});
  EXPECT_FALSE(f.app.config.dark) << "kept in memory";
  f.save_error.clear();
  sync_and_save_config(f.app, f.clock.now());
  EXPECT_EQ(f.saves.size(), 1u);
}

TEST(Saving, SliderSavesOnce400msAfterTheLastChange) {
  AppFixture f;
  for (int i = 0; i < 30; ++i) {  // dragged for 3 s
    mark_save_due(f.app, f.clock.now());
    EXPECT_FALSE(run_due_save(f.app, f.clock.now()));
    f.clock.advance(100ms);
  }
  // The last change was marked at 2900 ms and the loop left the clock at 3000 ms. Adding 299 ms
  // gives 399 ms since that change, still too early; the next millisecond makes 400.
  f.clock.advance(299ms);
  EXPECT_FALSE(run_due_save(f.app, f.clock.now()));
  f.clock.advance(1ms);
  EXPECT_TRUE(run_due_save(f.app, f.clock.now()));
  // Saving clears the due time, so a later call finds nothing to write.
  EXPECT_FALSE(run_due_save(f.app, f.clock.now() + 1s));
  EXPECT_EQ(f.saves.size(), 1u);
  EXPECT_FALSE(f.app.save_due_at);
}

TEST(Saving, PendingChangeIsWrittenAtExit) {
  AppFixture f;
  // With no change pending the flush writes nothing and returns false.
  EXPECT_FALSE(flush_pending_save(f.app, f.clock.now()));
  mark_save_due(f.app, f.clock.now());
  f.clock.advance(100ms);  // the window closes before the delay is over
  EXPECT_TRUE(flush_pending_save(f.app, f.clock.now()));
  EXPECT_EQ(f.saves.size(), 1u);
  // The flush also clears the due time; otherwise the same change would be written a second time.
  EXPECT_FALSE(run_due_save(f.app, f.clock.now() + 1s));
}

TEST(Saving, RealSaveWritesThePrivateFile) {
  test::TempHome home;
  DeckApp app = make_deck_app(AppFixture::with_host(), Clock::now(), default_services());
  // The default services are kept for saving, and only the cue is replaced, so the test makes no
  // sound.
  app.services.play_cue = [](const DeckConfig&, SoundCue) {};
  app.dark = false;
  sync_and_save_config(app, Clock::now());
  const auto file = home.config_home() / "vantilane/deck.json";
  ASSERT_TRUE(fs::exists(file));
  // The mask leaves just the permission bits, which must be exactly 0600: the owner may read and
  // write, and nobody else has access.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_NE(test::read_file(file).find("\"dark\": false"), std::string::npos);
  EXPECT_FALSE(app.toast);
}

TEST(JobQueue, MessagesCrossThreadsInOrderAndWake) {
  auto [tx, rx] = make_channel<int>();
  std::atomic<int> wakes{0};
  // The callback has to be thread-safe, since sends come from the job's thread; hence the atomic
  // counter.
  rx.set_on_send([&] { ++wakes; });
  std::atomic<bool> done{false};
  // The job owns a copy of the sender but holds done by reference. Setting done is its last step,
  // so the test waits for it before reading the queue or leaving the scope.
  ASSERT_TRUE(spawn_job([tx = tx, &done] {
    for (int i = 0; i < 100; ++i) tx.send(i);
    done = true;
  }));
  while (!done) std::this_thread::sleep_for(1ms);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(rx.try_recv(), i);
  EXPECT_FALSE(rx.try_recv());
  // One wake per message: 100 sends may not be merged into fewer calls.
  EXPECT_EQ(wakes, 100);
}

TEST(JobQueue, SendAfterTheReceiverIsGoneIsDropped) {
  auto [tx, rx] = make_channel<std::string>();
  { auto gone = std::move(rx); }
  // The receiver was moved into the inner block and destroyed there. The moved-from rx left in
  // this scope does not keep the channel connected.
  EXPECT_FALSE(tx.connected());
  EXPECT_FALSE(tx.send("late"));
}

TEST(JobQueue, BoundedQueueWaitsForRoomAndEndsWithTheReceiver) {
  auto [tx, rx] = make_channel<int>(2);
  EXPECT_TRUE(tx.send(1));
  EXPECT_TRUE(tx.send(2));
  // -1 means that send has not returned, 1 that the message was accepted, and 0 that it was
  // refused.
  std::atomic<int> result{-1};
  std::thread t([tx = tx, &result] { result = tx.send(3) ? 1 : 0; });
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(result, -1) << "full: the sender waits";
  // Taking one message frees one of the two places, which lets the waiting send finish and the
  // join return.
  EXPECT_EQ(rx.try_recv(), 1);
  t.join();
  EXPECT_EQ(result, 1);

  // The queue now holds 2 and 3 and is full again, so this send waits until the receiver goes
  // away. If that did not wake it, the join below would never return.
  std::thread blocked([tx = tx, &result] { result = tx.send(4) ? 1 : 0; });
  std::this_thread::sleep_for(20ms);
  { auto gone = std::move(rx); }  // the page was left: the stream thread must not hang
  blocked.join();
  EXPECT_EQ(result, 0);
}

TEST(NextFrame, Deadline) {
  struct Case {
    const char* what;
    DeadlineInputs in;
    int ms;
  };
  DeadlineInputs idle;
  // Each row starts from a fresh copy of the idle inputs, so no change carries over to the next
  // row.
  auto with = [&](auto change) {
    DeadlineInputs in = idle;
    change(in);
    return in;
  };
  // The smallest waits belong to what needs smooth motion, and 350 ms is the wait when nothing
  // does. Rates are bounded: 5 fps would mean 200 ms between frames, but a moving visualizer gets
  // 100. A visualizer that is hidden or has nothing moving does not shorten the wait.
  const Case cases[] = {
      {"idle desktop", idle, 350},
      {"recent controller input", with([](auto& i) { i.deck_input_recent = true; }), 33},
      {"handheld", with([](auto& i) { i.handheld = true; }), 33},
      {"hidraw", with([](auto& i) { i.hidraw_active = true; }), 33},
      {"pad live", with([](auto& i) { i.pad_live = true; }), 33},
      {"capture", with([](auto& i) { i.capture_mode = true; }), 33},
      {"screen stream", with([](auto& i) { i.screen_stream = true; }), 24},
      {"sharing at 0 fps",
       with([](auto& i) {
         i.deck_wanted = i.mirror_deck = true;
         // A rate of 0 has no frame period, so the wait stays at the idle 350 ms.
         i.mirror_fps = 0;
       }),
       350},
      {"sharing at 200 fps",
       with([](auto& i) {
         i.deck_wanted = i.mirror_deck = true;
         // 200 fps would mean 5 ms between frames; the wait goes no lower than 16.
         i.mirror_fps = 200;
       }),
       16},
      {"sharing off", with([](auto& i) { i.deck_wanted = true, i.mirror_deck = false, i.mirror_fps = 60; }), 350},
      {"visualizer at 5 fps", with([](auto& i) { i.viz_enabled = i.viz_visible = i.viz_moving = true, i.viz_fps = 5; }),
       100},
      {"visualizer hidden", with([](auto& i) { i.viz_enabled = true, i.viz_visible = false, i.viz_moving = true; }),
       350},
      {"visualizer at zero", with([](auto& i) { i.viz_enabled = i.viz_visible = true, i.viz_fps = 60; }), 350},
      {"timer", with([](auto& i) { i.timer_running = true; }), 100},
  };
  for (const Case& c : cases) EXPECT_EQ(next_frame_delay_ms(c.in), c.ms) << c.what;
}

TEST(NextFrame, TheStripPacesFramesOnlyWhileItHasLevels) {
  AppFixture f;  // the home page: the strip sits in the top bar
  // The inputs are gathered anew on each call, so every check sees the current state and clock.
  auto ms = [&] { return next_frame_delay_ms(deadline_inputs(f.app, f.clock.now())); };
  EXPECT_EQ(ms(), 350) << "nothing to show";
  f.app.spectrum.bands = std::vector<float>(24, 0.4f);
  f.app.spectrum.bands_at = f.clock.now();
  EXPECT_EQ(ms(), 33) << "the computer's levels";
  f.clock.advance(1s);
  EXPECT_EQ(ms(), 350) << "the computer's levels went stale";
  {
    // The local levels are guarded by their own mutex. The block releases it before ms() looks at
    // the state again.
    std::lock_guard lock(f.app.local_spectrum->mu);
    f.app.local_spectrum->bands.fill(0.2f);
    f.app.local_spectrum->at = f.clock.now();
  }
  EXPECT_EQ(ms(), 33) << "the deck's own levels";
  // The clock has not moved and the deck's levels are still fresh, so only this setting can bring
  // the wait back to 350.
  f.app.config.viz.nav = false;
  EXPECT_EQ(ms(), 350) << "no strip on the page";
}

TEST(NextFrame, ReleaseCheckAndTimerStep) {
  // The base is larger than the longest subtraction: 100000 s less 86400 s still leaves 13600 s
  // after the clock's epoch.
  const auto t0 = Clock::time_point{} + 100000s;
  EXPECT_TRUE(release_check_due(t0 - 86400s, t0));
  // The limit is exclusive: exactly 21600 s (six hours) is not yet due, and one millisecond more
  // is. A last check that lies in the future is not due either.
  EXPECT_FALSE(release_check_due(t0 - 21600s, t0));
  EXPECT_TRUE(release_check_due(t0 - 21600s - 1ms, t0));
  EXPECT_FALSE(release_check_due(t0 + 1s, t0));
  // Two hours would be 7200 s, but a single step is capped at 3600. A previous time later than now
  // gives 0, so a timer never runs backwards.
  EXPECT_DOUBLE_EQ(timer_step(t0 - 2h, t0), 3600.0) << "a machine that slept";
  EXPECT_DOUBLE_EQ(timer_step(t0 + 1s, t0), 0.0);
  EXPECT_DOUBLE_EQ(timer_step(t0 - 250ms, t0), 0.25);
}

TEST(Frame, FlungCardsAreDismissedAfter160ms) {
  AppFixture f;
  Notification a, b;
  a.id = 1;
  b.id = 2;
  f.app.notes.live = {a, b};
  f.app.notes.read_ids = {1};
  // The direction decides the outcome: +1 flung the card away, while 0 below means it returned to
  // its place and must stay in the list.
  f.app.hook.card_swipes.push_back(CardSwipe{f.clock.now(), 1, +1, 300, 360});
  f.app.hook.card_swipes.push_back(CardSwipe{f.clock.now(), 2, 0, 10, 360});  // sprang back
  f.clock.advance(159ms);
  EXPECT_TRUE(settle_card_swipes(f.app, f.clock.now())) << "still flying";
  f.clock.advance(1ms);
  EXPECT_FALSE(settle_card_swipes(f.app, f.clock.now()));
  ASSERT_EQ(f.app.notes.live.size(), 1u);
  EXPECT_EQ(f.app.notes.live[0].id, 2u);
  // Dismissing also drops the id from the read list, so no entry is left for a card that is gone.
  EXPECT_TRUE(f.app.notes.read_ids.empty());
  // A single job is started, for card 1; the card that sprang back causes none.
  ASSERT_EQ(f.jobs->count("dismiss"), 1);
  EXPECT_EQ(f.jobs->last("dismiss").after_id, 1u);
}

TEST(Frame, PopupsLive5400ms) {
  AppFixture f;
  f.app.notes.popups.push_back({"mail", "hi", "", "", f.clock.now(), 7, 0});
  // This popup is dated one second ahead, so when the first reaches 5400 ms it is only 4400 ms old
  // and stays.
  f.app.notes.popups.push_back({"mail", "later", "", "", f.clock.now() + 1s, 8, 0});
  f.clock.advance(5399ms);
  expire_popups(f.app, f.clock.now());
  EXPECT_EQ(f.app.notes.popups.size(), 2u);
  f.clock.advance(1ms);
  expire_popups(f.app, f.clock.now());
  ASSERT_EQ(f.app.notes.popups.size(), 1u);
  EXPECT_EQ(f.app.notes.popups[0].id, 8u);
}

TEST(Frame, OpeningANotificationNeedsAComputer) {
  AppFixture f(DeckConfig{});
  f.app.lang = UiLang::English;
  open_notification_on_computer(f.app, 3, f.clock.now());
  ASSERT_TRUE(f.app.toast);
  EXPECT_EQ(f.app.toast->text, "no active computer");
  AppFixture g;
  open_notification_on_computer(g.app, 3, g.clock.now());
  EXPECT_EQ(g.jobs->count("activate"), 1);
  // The job carries the id of the computer it was started for, here the fixture's default host.
  EXPECT_EQ(g.jobs->last("activate").origin.host_id, "pc1");
}

}  // namespace
}  // namespace vtl
