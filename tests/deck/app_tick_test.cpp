// The frame tick's pacing on a manual clock: what is due when, what goes
// stale, what expires.
#include <gtest/gtest.h>


#include <signal.h>

#include <fstream>
#include <thread>

#include "app/control_centre.hpp"
#include "app/tick.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/fake_programs.hpp"
#include "support/temp_env.hpp"
#include "screen/screen.hpp"
#include "sys/sys.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;

// The fixture's jobs are counted but send no reply here, so a flag set by a tick stays set until
// the test clears it. That is why two seconds pass below without a second status job: the flag
// holds it back, not the pacing.
TEST(Tick, StatusPollEverySecondWithOneInFlight) {
  AppFixture f;
  f.tick();
  EXPECT_EQ(f.jobs->count("status"), 1) << "due in the first frame";
  EXPECT_TRUE(f.app.link.status_in_flight);
  EXPECT_EQ(f.jobs->last("status").origin.seq, 1u);
  f.clock.advance_s(2);
  f.tick();
  EXPECT_EQ(f.jobs->count("status"), 1) << "one at a time";

  f.app.link.status_in_flight = false;  // its reply was applied
  f.clock.advance_s(0.5);
  // The stamp is set by hand so that the next two ticks fall at ages 999 ms and 1000 ms. The poll
  // is due at exactly one second, so the limit itself counts as due. The half second added above
  // has no part in this.
  f.app.link.status_requested_at = f.clock.now() - 999ms;
  f.tick();
  EXPECT_EQ(f.jobs->count("status"), 1) << "0.999 s is not yet a whole second";
  f.clock.advance(1ms);
  f.tick();
  EXPECT_EQ(f.jobs->count("status"), 2);
  EXPECT_EQ(f.jobs->last("status").origin.seq, 2u);
}

TEST(Tick, NoComputerNoComputerJobs) {
  AppFixture f(DeckConfig{});
  // Mirroring and the wanted flag are both switched on, so the missing computer is the one reason
  // left for no job to start. The tick must also take the wanted flag back.
  f.app.config.mirror_deck = true;
  f.app.share.deck_wanted = true;
  f.tick();
  EXPECT_EQ(f.jobs->count("status"), 0);
  EXPECT_EQ(f.jobs->count("notifications"), 0);
  EXPECT_EQ(f.jobs->count("deck_want"), 0);
  EXPECT_FALSE(f.app.share.deck_wanted);
}

TEST(Tick, StaleFlagsAreForgotten) {
  AppFixture f;
  f.tick();
  ASSERT_TRUE(f.app.link.status_in_flight);
  const auto start = f.clock.now();
  f.app.bt.in_flight = true;
  f.app.bt.requested_at = start;
  f.app.apps.in_flight = true;
  f.app.apps.requested_at = start;
  // The pending Bluetooth action has its own, longer limit and must outlive the in-flight flag
  // stamped at the same moment.
  f.app.bt.pending_since = start;

  f.clock.advance_s(8);
  f.tick();
  EXPECT_TRUE(f.app.link.status_in_flight) << "8.0 s is not stale";
  EXPECT_TRUE(f.app.bt.in_flight);
  EXPECT_TRUE(f.app.apps.in_flight);

  // Stale means older than 8 s, so 8.000 s keeps the flags and 8.001 s drops them. The drop has to
  // come before the due check within a tick, or the status job would start again only in the next
  // frame.
  f.clock.advance(1ms);
  f.tick();
  EXPECT_EQ(f.jobs->count("status"), 2) << "forgotten and started again in the same frame";
  EXPECT_FALSE(f.app.bt.in_flight);
  EXPECT_FALSE(f.app.apps.in_flight);
  EXPECT_TRUE(f.app.bt.pending_since);

  // 8 s, 1 ms and 82 s add up to 90.001 s since the action began, just past its limit.
  f.clock.advance_s(82);
  f.tick();
  EXPECT_FALSE(f.app.bt.pending_since) << "a Bluetooth action is forgotten after 90 s";
}

// Ticks (which apply job results) until the levels reading is over.
bool levels_reading_over(AppFixture& f) {
  // This deadline runs on the real clock because the program is a real process whose time limit
  // passes in real time. The fixture's manual clock stands still meanwhile, and the 10 s bound
  // turns a reading that never ends into a failed test.
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < until) {
    f.tick();
    if (!f.app.sys.levels_in_flight) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(Tick, HungLevelsProgramIsKilledAtItsLimitAndReadingGoesOn) {
  test::FakePrograms fakes;
  test::TempDir dir;
  // The shell writes its own process id first. The final exec turns that same process into sleep
  // without changing the id, so the file names the process that has to die.
  const std::string pid_file = (dir / "pid").string();
  // It answers nothing and lets go of its output: only a kill ends it.
  fakes.add("wpctl", "echo $$ > '" + pid_file + "'; exec >/dev/null 2>&1; exec sleep 60", false);
  // These two fail at once, so neither can supply a volume that would overwrite the 40 set below.
  fakes.add("pactl", "exit 1");
  fakes.add("brightnessctl", "exit 1");
  AppFixture f;
  f.app.sys.volume = 40;
  set_control_centre_open(f.app, true, f.clock.now());
  read_levels_when_due(f.app, f.clock.now());
  ASSERT_TRUE(f.app.sys.levels_in_flight);
  ASSERT_EQ(fakes.wait_for_calls("wpctl").size(), 1u);
  pid_t pid = 0;
  // The file may not exist yet or may still be empty. In both cases the extraction fails and
  // leaves pid at 0, so the loop tries again for up to 500 rounds of 10 ms, about 5 s.
  for (int i = 0; i < 500 && pid == 0; ++i) {
    std::ifstream(pid_file) >> pid;
    if (pid == 0) std::this_thread::sleep_for(10ms);
  }
  // The check with kill below needs a real id: kill with pid 0 addresses the test's own process
  // group and would succeed.
  ASSERT_GT(pid, 0);

  ASSERT_TRUE(levels_reading_over(f)) << "the program's own time limit ends the reading";
  // Signal 0 delivers nothing and only asks whether the process exists. A killed child that nobody
  // has waited for still exists, so this also demands that it was reaped.
  EXPECT_NE(::kill(pid, 0), 0) << "the hung program is gone";
  EXPECT_EQ(f.app.sys.volume, 40) << "a reading without a volume leaves the shown one";
  // The real wait did not move the manual clock, so it is stepped forward here to make another
  // reading due.
  f.clock.advance_s(3);
  read_levels_when_due(f.app, f.clock.now());
  EXPECT_TRUE(f.app.sys.levels_in_flight);
  EXPECT_EQ(fakes.wait_for_calls("wpctl", 2).size(), 2u);
  EXPECT_TRUE(levels_reading_over(f)) << "the next one hangs as well and ends the same way";
}

TEST(Tick, NotificationPollEvery1800ms) {
  AppFixture f;
  f.app.notes.after_id = 41;
  f.tick();
  ASSERT_EQ(f.jobs->count("notifications"), 1);
  EXPECT_EQ(f.jobs->last("notifications").after_id, 41u);
  // Clearing the flag plays the part of an arrived reply; without it the second poll would be held
  // back whatever the time.
  f.app.notes.in_flight = false;
  f.clock.advance(1799ms);
  f.tick();
  EXPECT_EQ(f.jobs->count("notifications"), 1);
  f.clock.advance(1ms);
  f.tick();
  EXPECT_EQ(f.jobs->count("notifications"), 2);
}

TEST(Tick, DeckWantEvery1500msAndTheVolumeWithIt) {
  AppFixture f;
  // With no file argument cat waits on its input, so it serves as a player process that stays
  // alive.
  f.app.sound.pc_sound_player = PlayerProcess::spawn("/bin/cat", "cat", {}).value();
  f.tick();
  EXPECT_EQ(f.jobs->count("deck_want"), 1);
  EXPECT_EQ(f.jobs->count("pc_volume"), 1);
  f.clock.advance(1499ms);
  f.tick();
  EXPECT_EQ(f.jobs->count("deck_want"), 1);
  f.clock.advance(1ms);
  f.tick();
  EXPECT_EQ(f.jobs->count("deck_want"), 2);

  f.app.config.mirror_deck = false;
  f.clock.advance_s(5);
  f.tick();
  EXPECT_EQ(f.jobs->count("deck_want"), 2) << "off with mirror_deck, even while sound plays";
  // Five seconds is well past the 1.5 s period, so the unchanged count shows that the volume job
  // stops along with the other one although the player is still set.
  EXPECT_EQ(f.jobs->count("pc_volume"), 2);
}

TEST(Tick, ToastAndCaptureExpire) {
  AppFixture f;
  f.app.lang = UiLang::English;
  show_toast(f.app, "hello", ToastKind::Info, f.clock.now());
  f.app.binds.capture_mode = true;
  f.app.binds.capture_started_at = f.clock.now();
  f.clock.advance_s(4);
  f.tick();
  EXPECT_TRUE(f.app.toast) << "4.0 s still shows";
  f.clock.advance(10ms);
  f.tick();
  EXPECT_FALSE(f.app.toast);

  // 4 s, 10 ms and 8 s less 10 ms make exactly 12 s since the capture began. Both limits are
  // exclusive: the toast outlasts 4.0 s and the capture 12.0 s.
  f.clock.advance(8s - 10ms);
  f.tick();
  EXPECT_TRUE(f.app.binds.capture_mode) << "12.0 s still captures";
  // Emptied so that the comparison below sees only the cue played by the expiry.
  f.cues.clear();
  f.clock.advance(1ms);
  f.tick();
  EXPECT_FALSE(f.app.binds.capture_mode);
  EXPECT_FALSE(f.app.binds.capture_started_at);
  ASSERT_TRUE(f.app.toast);
  EXPECT_EQ(f.app.toast->text, "capture cancelled: nothing recognised");
  EXPECT_EQ(f.cues, std::vector<SoundCue>{SoundCue::Error});
}

TEST(Tick, ClockGoingBackMakesNothingDue) {
  AppFixture f;
  f.tick();
  f.app.link.status_in_flight = false;
  // After the 5 s step this stamp still lies 5 s ahead, an age of minus 5 s. A negative age must
  // count as neither due nor expired; the toast below is stamped ahead in the same way.
  f.app.link.status_requested_at = f.clock.now() + 10s;  // stamped by a clock ahead
  show_toast(f.app, "x", ToastKind::Info, f.clock.now() + 10s);
  f.clock.advance_s(5);
  f.tick();
  EXPECT_EQ(f.jobs->count("status"), 1);
  EXPECT_TRUE(f.app.toast);
}

TEST(Tick, JobResultsAllAppliedInputEventsAtMost512) {
  AppFixture f;
  auto [tx, rx] = make_channel<InputEvent>();
  f.app.input_events = std::move(rx);
  for (int i = 0; i < 600; ++i) tx.send(InputEvent{InputEvent::ReaderNotice{std::to_string(i)}});
  // The volumes sent are 10, 11 and 12, so ending at 12 shows that the last one was applied last.
  for (int i = 0; i < 3; ++i) f.app.job_tx.send(JobMsg::PcVolume{f.origin(), static_cast<std::uint8_t>(10 + i)});
  f.tick();
  EXPECT_EQ(f.app.media.pc_volume, 12) << "every result, in order";
  EXPECT_TRUE(f.app.job_rx.empty());
  // One frame takes 512 of the 600 events and leaves 88, which bounds the work a flood of input
  // can put into a single frame.
  EXPECT_FALSE(f.app.input_events.empty());
  f.tick();
  EXPECT_TRUE(f.app.input_events.empty()) << "88 in the next frame";
}

TEST(Tick, AThreadThatCannotStartClearsItsFlag) {
  AppFixture f;
  f.app.lang = UiLang::English;
  // Each job start now fails. A flag left set after that would block its poll until the stale
  // limit, since no reply will come to clear it.
  f.jobs->fail = true;
  f.tick();
  EXPECT_FALSE(f.app.link.status_in_flight);
  EXPECT_FALSE(f.app.notes.in_flight);
  ASSERT_TRUE(f.app.toast);
  EXPECT_EQ(f.app.toast->kind, ToastKind::Error);
}

TEST(Tick, ThemeAndZoomFollowTheSettings) {
  AppFixture f;
  std::vector<float> zooms;
  std::vector<bool> themes;
  TickIo io;
  io.native_ppp = 1.0f;
  io.set_zoom = [&](float z) { zooms.push_back(z); };
  io.apply_theme = [&](bool dark) { themes.push_back(dark); };
  f.tick(io);
  f.tick(io);
  EXPECT_EQ(zooms.size(), 1u) << "first frame sets it, the same zoom is not set again";
  EXPECT_TRUE(themes.empty());
  f.app.dark = false;
  f.tick(io);
  EXPECT_EQ(themes, std::vector<bool>{false});
  // The applied value records what was last handed to the callback, which is how a later tick
  // knows there is nothing to do.
  EXPECT_FALSE(f.app.applied_dark);

  f.app.applied_zoom = 1.005f;  // a move of exactly 0.005 is not applied
  f.tick(io);
  EXPECT_EQ(zooms.size(), 1u);
}

TEST(Tick, ZoomRule) {
  struct Case {
    float ui_scale;
    std::optional<float> native;
    bool handheld;
    float zoom;
  };
  // Scale 2 is held to 1.7 on a desktop and 1.5 on a handheld, and 0.5 is raised to 0.75 on both.
  // Only the handheld divides by the native density: 1 / 1.5 there, plain 1 on the desktop. The
  // last two rows would give 15 and 0.25 by division alone, but must stay within 3 and 0.5.
  for (const Case& c : {Case{2.0f, 1.0f, false, 1.7f}, Case{2.0f, 1.0f, true, 1.5f}, Case{0.5f, 1.0f, false, 0.75f},
                        Case{0.5f, 1.0f, true, 0.75f}, Case{1.0f, 1.5f, true, 1.0f / 1.5f},
                        Case{1.0f, 1.5f, false, 1.0f}, Case{1.0f, std::nullopt, false, 1.0f},
                        Case{0.75f, 0.05f, true, 3.0f}, Case{1.0f, 4.0f, true, 0.5f}}) {
    EXPECT_FLOAT_EQ(compute_zoom(c.ui_scale, c.native, c.handheld), c.zoom)
        << c.ui_scale << " " << c.native.value_or(-1) << " " << c.handheld;
  }
}

TEST(Tick, BatteryCapacityFiles) {
  struct Case {
    const char* text;
    std::optional<int> value;
  };
  // The accepted range is that of a byte, not a percentage: 255 passes and 300 does not. A plus
  // sign and surrounding blanks are tolerated, a minus sign is not.
  for (const Case& c : {Case{"87\n", 87}, Case{"+42", 42}, Case{"255", 255}, Case{"300", std::nullopt},
                        Case{"-5", std::nullopt}, Case{"abc", std::nullopt}, Case{"", std::nullopt},
                        Case{" 9 ", 9}}) {
    auto v = parse_capacity(c.text);
    EXPECT_EQ(v ? std::optional<int>(*v) : std::nullopt, c.value) << c.text;
  }

  test::TempDir root;
  const auto supply = root.path() / "sys/class/power_supply";
  test::write_file(supply / "BAT1/capacity", "oops");
  test::write_file(supply / "BAT0/capacity", "64\n");
  EXPECT_EQ(read_battery_capacity(root.path()), 64) << "BAT1 unreadable, BAT0 next";
  test::write_file(supply / "BAT1/capacity", "87");
  // Once BAT1 can be read it wins over BAT0, which still says 64.
  EXPECT_EQ(read_battery_capacity(root.path()), 87);

  AppFixture f;
  TickIo io;
  io.sys_root = root.path();
  f.tick(io);
  EXPECT_EQ(f.app.sys.battery, 87);
  EXPECT_EQ(f.jobs->count("battery"), 1);
  test::write_file(supply / "BAT1/capacity", "50");
  f.clock.advance_s(29);
  f.tick(io);
  EXPECT_EQ(f.app.sys.battery, 87) << "read every 30 s";
  f.clock.advance_s(1);
  f.tick(io);
  EXPECT_EQ(f.app.sys.battery, 50);
  EXPECT_EQ(f.jobs->count("battery"), 1) << "the headset job every 60 s";
  // 29, 1 and 30 s make 60 s since the first tick, when the headset job becomes due again. The
  // capacity file has half that period.
  f.clock.advance_s(30);
  f.tick(io);
  EXPECT_EQ(f.jobs->count("battery"), 2);
}

std::string small_jpeg(std::uint32_t w, std::uint32_t h) {
  // Three equal bytes per pixel make a plain grey picture. The width is widened before multiplying
  // so that the product is not computed in 32 bits.
  return encode_jpeg_rgb(std::string(std::size_t{w} * h * 3, '\xc8'), w, h, 80).value();
}

TEST(Tick, ScreenStreamWhileItsPageIsShown) {
  AppFixture f;
  f.tick();
  EXPECT_EQ(f.jobs->count("screen"), 0);
  f.app.nav.page = Page::Screen;
  f.tick();
  ASSERT_EQ(f.jobs->count("screen"), 1);
  ASSERT_TRUE(f.app.share.screen_stream);
  // Kept from before the page is left, so the flag can still be read once the app has dropped its
  // stream.
  const auto stop = f.jobs->screen_stop;

  // Only the newest waiting frame is decoded.
  ASSERT_TRUE(f.jobs->screen_tx.send(small_jpeg(8, 4)));
  ASSERT_TRUE(f.jobs->screen_tx.send(small_jpeg(16, 10)));
  f.clock.advance_s(1);
  f.tick();
  ASSERT_EQ(f.uploads.size(), 1u);
  // Width 16 belongs to the second frame sent; the 8 by 4 one was skipped without an upload. The
  // pixels are RGBA, so 16 * 10 * 4 gives 640 bytes.
  EXPECT_EQ(f.uploads[0].width, 16u);
  EXPECT_EQ(f.uploads[0].pixels.size(), 16u * 10 * 4);
  EXPECT_EQ(f.app.share.screen_texture, 77u);
  EXPECT_EQ(f.app.share.screen_frames, 1u);
  EXPECT_EQ(f.app.share.screen_frame_at, f.clock.now());

  f.jobs->screen_tx.send("not a jpeg");
  f.tick();
  EXPECT_EQ(f.app.share.screen_stream_error, "не удалось декодировать кадр");
  EXPECT_EQ(f.app.share.screen_texture, 77u) << "the last good frame stays";
  f.jobs->screen_tx.send(small_jpeg(16, 10));
  f.tick();
  EXPECT_TRUE(f.app.share.screen_stream_error.empty());
  EXPECT_EQ(f.jobs->count("screen"), 1) << "one thread for the whole visit";

  f.app.nav.page = Page::Home;
  f.tick();
  EXPECT_FALSE(f.app.share.screen_stream);
  EXPECT_TRUE(stop->load()) << "the thread is told to stop";
  // Sending fails once the receiving end is destroyed, so a thread blocked on nothing else also
  // learns from this that its reader has left.
  EXPECT_FALSE(f.jobs->screen_tx.send(small_jpeg(8, 4))) << "and its queue is gone";
  EXPECT_EQ(f.released, std::vector<std::uint64_t>{77});
  EXPECT_EQ(f.app.share.screen_texture, 0u);

  f.app.nav.page = Page::Screen;
  f.tick();
  EXPECT_EQ(f.jobs->count("screen"), 2) << "coming back starts a new thread";
}

TEST(Tick, AbsurdFrameSizesAreRefusedBeforeDecoding) {
  // The untouched picture decodes, so the refusal below can only come from the changed height.
  EXPECT_TRUE(decode_jpeg_rgba(small_jpeg(4, 4)));
  std::string huge = small_jpeg(4, 4);
  // Rewrite the frame header's height to 60000.
  for (std::size_t i = 0; i + 8 < huge.size(); ++i) {
    if (static_cast<unsigned char>(huge[i]) == 0xFF && static_cast<unsigned char>(huge[i + 1]) == 0xC0) {
      // After the two marker bytes come a two-byte segment length and one precision byte, which
      // puts the height at offset 5, high byte first: 0xEA * 256 + 0x60 = 60000.
      huge[i + 5] = static_cast<char>(0xEA);
      huge[i + 6] = static_cast<char>(0x60);
      break;
    }
  }
  EXPECT_FALSE(decode_jpeg_rgba(huge));
}

TEST(Tick, MediaPollAndCoverArt) {
  AppFixture f;
  // The visualizer also needs the media state, so it is switched off to leave the page as the only
  // reason to poll.
  f.app.config.viz.enabled = false;
  f.tick();
  EXPECT_EQ(f.jobs->count("media"), 0) << "media not shown anywhere";
  f.app.nav.page = Page::Media;
  f.tick();
  EXPECT_EQ(f.jobs->count("media"), 1);
  f.app.media.in_flight = false;
  f.clock.advance(899ms);
  f.tick();
  EXPECT_EQ(f.jobs->count("media"), 1) << "at most every 0.9 s";
  f.clock.advance(1ms);
  f.tick();
  EXPECT_EQ(f.jobs->count("media"), 2);

  MediaState s;
  s.art_url = "http://art/1";
  s.art_id = "a1";
  f.app.media.media = s;
  f.tick();
  f.tick();
  EXPECT_EQ(f.jobs->art_urls, std::vector<std::string>{"http://art/1"}) << "asked once per art id";

  f.app.nav.page = Page::Home;
  f.app.config.viz.enabled = true;
  f.app.config.viz.media = true;
  f.app.media.in_flight = false;
  f.clock.advance_s(1);
  // A new art id would be requested on the media page, so the unchanged list of requests shows
  // that the page decides, not the id.
  f.app.media.media->art_url = "http://art/2";
  f.app.media.media->art_id = "a2";
  f.tick();
  EXPECT_EQ(f.jobs->count("media"), 3) << "the visualizer uses the media state";
  EXPECT_EQ(f.jobs->art_urls.size(), 1u) << "but no art off screen";
}

TEST(Tick, HomeAssistantStatesEvery4sOnItsPage) {
  AppFixture f;
  f.tick();
  EXPECT_EQ(f.jobs->count("ha"), 0);
  f.app.nav.page = Page::Ha;
  f.tick();
  EXPECT_EQ(f.jobs->count("ha"), 1) << "due at once on the page";
  // Ten seconds is past both the 4 s period and the 8 s after which other flags go stale, yet this
  // flag still holds the next request back.
  f.clock.advance_s(10);
  f.tick();
  EXPECT_EQ(f.jobs->count("ha"), 1) << "one at a time";
  f.app.ha.in_flight = false;
  // Stamped again so the 4 s count from here. This limit is exclusive, unlike the media poll's,
  // which is due at exactly 0.9 s.
  f.app.ha.requested_at = f.clock.now();
  f.clock.advance_s(4);
  f.tick();
  EXPECT_EQ(f.jobs->count("ha"), 1) << "4.0 s is not more than 4 s";
  f.clock.advance(1ms);
  f.tick();
  EXPECT_EQ(f.jobs->count("ha"), 2);
}

TEST(Tick, EscapeRunsTheBackActionOnce) {
  AppFixture f;
  f.app.nav.page = Page::Settings;
  TickIo io;
  io.escape_pressed = true;
  f.tick(io);
  EXPECT_EQ(f.app.nav.page, Page::Home);
  EXPECT_EQ(f.app.config.last_page, "home");
  EXPECT_EQ(f.saves.size(), 1u);
  EXPECT_EQ(f.cues, std::vector<SoundCue>{SoundCue::Back});

  // Escape is still pressed in the same TickIo, so this tick sees a fresh press while a capture is
  // running.
  f.app.binds.capture_mode = true;
  f.tick(io);
  EXPECT_FALSE(f.app.binds.capture_mode) << "the capture is cancelled before anything else";
}

}  // namespace
}  // namespace vtl
