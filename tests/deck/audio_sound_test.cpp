// The computer's sound on the deck against the loopback fake daemon and fake
// players on PATH: the start flow, the player's command line, the bytes that
// reach it, the per-frame checks and the cleanup of players and readers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "api/daemon_api.hpp"
#include "audio/audio.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/fake_daemon.hpp"
#include "support/fake_programs.hpp"
#include "support/keepalive_http.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;
using test::FakeDaemon;
using test::FakePrograms;

// Polls every 5 ms in real time, not on the fixture's clock, because the callers wait for real
// processes and threads. The last call after the deadline catches a condition that came true
// during the final sleep. The predicate runs many times, and some callers use it to do work, such
// as running a frame check or taking a message.
template <class Pred>
bool wait_until(Pred pred, std::chrono::milliseconds limit = 10s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (pred()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return pred();
}

// Bytes of a known pattern that no shift or repeat can imitate.
std::string pattern(std::size_t n) {
  // A xorshift generator with a fixed start, so the same length gives the same bytes in each run.
  // The start must not be zero, as the shifts and xors would then yield zeros for ever.
  std::string s(n, '\0');
  std::uint32_t x = 2463534242u;
  for (char& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

// Our own children that died and were never reaped.
int zombie_children() {
  int n = 0;
  const std::string me = std::to_string(::getpid());
  for (const auto& e : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(e.path() / "stat");
    std::string line;
    // Entries that are not processes, and processes that ended since the listing, give no line and
    // are skipped.
    if (!std::getline(in, line)) continue;
    // The program's name stands in parentheses and may itself hold spaces or a closing one, so the
    // fields are counted from the last ")". From "12 (a b) Z 7" the rest is "Z 7": the state, then
    // the parent's pid.
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state, ppid;
    rest >> state >> ppid;
    n += state == "Z" && ppid == me;
  }
  return n;
}

// The fixture's configuration must already hold a host, since its first entry is redirected to the
// loopback daemon.
DeckConfig config_for(const FakeDaemon& daemon) {
  DeckConfig c = AppFixture::with_host();
  c.hosts[0].url = daemon.base();
  return c;
}

// Joins a loopback daemon, fake players on PATH and the app fixture, so that starting the sound
// runs a real child process and a real stream. The tests set the held status or apply a reply
// directly, without a round trip to the daemon.
struct SoundRig {
  explicit SoundRig(std::vector<std::string> players = {"pw-play"}) : f(config_for(daemon)) {
    for (const auto& p : players) programs.add(p);
  }
  // Runs before the members are destroyed, so the player is ended while the daemon and the fake
  // programs still exist.
  ~SoundRig() { end_pc_sound_player(f.app); }
  // Replaces the whole held status, so whatever an earlier call left in it is gone. A rate of 0
  // stands for a status that names no rate.
  void hold_status(bool running, std::uint32_t rate = 0) {
    DaemonStatus s;
    s.audio.available = true;
    s.audio.running = running;
    s.audio.rate = rate;
    f.app.link.computer_status = s;
  }
  void apply_start_reply(bool running, std::uint32_t rate = 48000) {
    AudioStatus st;
    st.available = true;
    st.running = running;
    st.rate = rate;
    f.apply(JobMsg::AudioState{f.origin(), st});
  }
  // Frames until the held player has exited and been noticed.
  bool frames_until_player_gone() {
    // Each poll is one frame's check, which is what notices the exit and clears the player. The
    // fixture's clock stands still meanwhile; the wait is for the real process.
    return wait_until([&] {
      check_pc_sound(f.app, f.clock.now());
      return !f.app.sound.pc_sound_player.has_value();
    });
  }
  // The order matters: members are built as declared, and the app's configuration needs the
  // address of a daemon that already exists.
  FakeDaemon daemon;
  FakePrograms programs{FakePrograms::PathMode::Only};
  AppFixture f;
};

TEST(PcSound, StartAsksAsManyTimesAsConfigured) {
  struct Case {
    std::uint8_t confirmations;
    std::vector<bool> answers;
    int starts;
    std::uint8_t asks_left;
  };
  // With 0 confirmations the request itself starts the sound. Of three, two yeses leave one
  // question and no start, and a no at the second question drops the count straight to 0 without
  // starting.
  for (const Case& c : std::vector<Case>{{0, {}, 1, 0},
                                         {1, {true}, 1, 0},
                                         {3, {true, true}, 0, 1},
                                         {3, {true, true, true}, 1, 0},
                                         {3, {true, false}, 0, 0}}) {
    AppFixture f;
    f.app.config.audio.confirmations = c.confirmations;
    ask_pc_sound_start(f.app, f.clock.now());
    EXPECT_EQ(f.app.sound.move_sound_asks_left, c.confirmations);
    for (bool yes : c.answers) answer_move_sound(f.app, yes, f.clock.now());
    EXPECT_EQ(f.jobs->count("audio_start"), c.starts) << int(c.confirmations) << " answers " << c.answers.size();
    EXPECT_EQ(f.app.sound.move_sound_asks_left, c.asks_left);
    // The jobs are recorded and no reply is applied here, so a start that was sent stays pending.
    EXPECT_EQ(f.app.sound.audio_start_pending, c.starts == 1);
    if (!c.answers.empty() && !c.answers.back()) {
      ASSERT_TRUE(f.app.toast);
      EXPECT_EQ(f.app.toast->text, "звук не тронут");
    }
  }
}

TEST(PcSound, StartButtonWithoutComputerOrWhilePending) {
  AppFixture none{DeckConfig{}};
  ask_pc_sound_start(none.app, none.clock.now());
  ASSERT_TRUE(none.app.toast);
  EXPECT_EQ(none.app.toast->text, "нет компьютера");
  EXPECT_EQ(none.app.sound.move_sound_asks_left, 0);

  AppFixture f;
  // Without questions each press would send a start at once, so the second press is held back by
  // the pending one alone.
  f.app.config.audio.confirmations = 0;
  ask_pc_sound_start(f.app, f.clock.now());
  ask_pc_sound_start(f.app, f.clock.now());
  EXPECT_EQ(f.jobs->count("audio_start"), 1) << "a pending start is not sent again";
}

TEST(PcSound, StartRequestCarriesTheSettings) {
  SoundRig rig;
  rig.f.app.config.audio = {80, 0, "apps", {"mpv", "firefox"}, 44100};
  start_pc_sound_stream(rig.f.app);
  // The recorded job is run by hand with a client for the loopback daemon, so the check below is
  // on the request that really went out.
  auto msg = rig.f.jobs->body("audio_start")(new_daemon_client(rig.daemon.base(), "t"));
  ASSERT_TRUE(msg);
  const auto req = rig.daemon.last("POST", "/api/v1/audio/start");
  ASSERT_TRUE(req);
  // Both sides are parsed, so key order and spacing do not matter. The channel count is not among
  // the settings given above.
  EXPECT_EQ(nlohmann::json::parse(req->body),
            nlohmann::json::parse(R"({"source":"apps","apps":["mpv","firefox"],"rate":44100,"channels":2})"));
}

TEST(PcSound, PlayerCommandFollowsTheRateRule) {
  struct Case {
    std::optional<std::uint32_t> status_rate;  // none: no status held
    std::uint32_t settings;
    std::string expected;
  };
  // A rate in the held status wins over the settings, as 44100 does over 48000. With no status, or
  // a status whose rate is 0, the settings decide.
  for (const Case& c : std::vector<Case>{{44100, 48000, "--rate=44100"},
                                         {std::nullopt, 48000, "--rate=48000"},
                                         {0, 44100, "--rate=44100"}}) {
    SoundRig rig;
    rig.f.app.config.audio.rate = c.settings;
    if (c.status_rate) rig.hold_status(false, *c.status_rate);
    start_pc_sound_player(rig.f.app, rig.f.clock.now());
    // The player is a separate process that records its own call, so the record may appear some
    // time after the start returns.
    const auto calls = rig.programs.wait_for_calls("pw-play");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"--raw", c.expected, "--channels=2", "--format=s16",
                                                        "--volume=1.00", "-"}));
  }
}

TEST(PcSound, OnlyPaplayOrNoPlayerAtAll) {
  SoundRig pa({"paplay"});
  start_pc_sound_player(pa.f.app, pa.f.clock.now());
  const auto calls = pa.programs.wait_for_calls("paplay");
  ASSERT_EQ(calls.size(), 1u);
  // The two players scale volume differently: 65536 is full volume for paplay, as 1.00 is for
  // pw-play.
  EXPECT_EQ(calls[0].argv,
            (std::vector<std::string>{"--raw", "--format=s16le", "--rate=48000", "--channels=2", "--volume=65536"}));
  EXPECT_TRUE(pa.f.app.sound.pc_sound_player);
  ASSERT_TRUE(pa.f.app.toast);
  EXPECT_EQ(pa.f.app.toast->text, "звук идёт на деку");

  // The empty list has to be spelled out, because the default argument would put pw-play on PATH.
  SoundRig none(std::vector<std::string>{});
  none.hold_status(true);
  start_pc_sound_player(none.f.app, none.f.clock.now());
  EXPECT_FALSE(none.f.app.sound.pc_sound_player);
  EXPECT_TRUE(none.f.app.sound.audio_error.starts_with("aplay: ")) << none.f.app.sound.audio_error;
  ASSERT_TRUE(none.f.app.toast);
  EXPECT_EQ(none.f.app.toast->text, none.f.app.sound.audio_error);
  EXPECT_EQ(none.f.jobs->count("audio_stop"), 1) << "the computer is asked to stop";
  // The held status is marked as not running at once, without waiting for the computer's answer.
  // Left as running, it would make the next check try to join the stream again.
  EXPECT_FALSE(none.f.app.link.computer_status->audio.running);
}

TEST(PcSound, EveryByteReachesThePlayerThenTheComputerIsAskedToStop) {
  SoundRig rig;
  // The length is far more than a pipe holds, so the data must be passed on while the player
  // reads. The odd 7 bytes leave a short tail that must arrive too.
  const std::string bytes = pattern(3 * 1024 * 1024 + 7);
  rig.daemon.reply("GET", "/api/v1/audio/stream", {200, bytes, "application/octet-stream"});
  rig.hold_status(true);
  rig.apply_start_reply(true);
  ASSERT_TRUE(rig.f.app.sound.pc_sound_player);
  // The daemon ends the stream: the reader closes the input, the player ends.
  ASSERT_TRUE(rig.frames_until_player_gone());
  // No wait is needed: the player has exited by now, so its record is complete.
  const auto calls = rig.programs.calls("pw-play");
  ASSERT_EQ(calls.size(), 1u);
  // Compared inside EXPECT_TRUE so that a failure prints two sizes and not megabytes of binary
  // data.
  EXPECT_TRUE(calls[0].stdin_data == bytes) << "got " << calls[0].stdin_data.size() << " of " << bytes.size();
  EXPECT_EQ(rig.f.app.sound.audio_error, "плеер звука завершился; поток остановлен");
  EXPECT_FALSE(rig.f.app.link.computer_status->audio.running);
  // An exit noticed by the frame check queues a job under its own name, apart from the
  // "audio_stop" of a deliberate stop.
  EXPECT_EQ(rig.f.jobs->count("audio_stop_after_exit"), 1);
  EXPECT_TRUE(rig.f.app.job_rx.empty()) << "an ended stream is no error";
}

TEST(PcSound, RefusedStreamIsReportedAsSound) {
  SoundRig rig;
  rig.daemon.reply_json("GET", "/api/v1/audio/stream", R"({"error":"capture busy"})", 409);
  rig.apply_start_reply(true);
  std::optional<JobMsg> msg;
  // Receiving takes the message out of the channel, so the predicate has to keep it in msg for the
  // checks that follow.
  ASSERT_TRUE(wait_until([&] { return (msg = rig.f.app.job_rx.try_recv()).has_value(); }));
  auto* text = std::get_if<JobMsg::TextResult>(&msg->value);
  ASSERT_TRUE(text);
  ASSERT_FALSE(text->result);
  EXPECT_EQ(text->result.error(), "звук: capture busy (HTTP 409)");
}

TEST(PcSound, JoinsARunningStreamAndDoesNotRestartADeadPlayer) {
  SoundRig rig;
  // The stream must not end by itself here, so that the kill below is the one cause of the
  // player's death.
  rig.daemon.set_mode("GET", "/api/v1/audio/stream", test::FakeMode::Flood);
  rig.hold_status(true);
  check_pc_sound(rig.f.app, rig.f.clock.now());
  ASSERT_TRUE(rig.f.app.sound.pc_sound_player) << "joins the computer's stream";
  EXPECT_EQ(rig.f.jobs->count("audio_start"), 0);
  ASSERT_EQ(rig.programs.wait_for_calls("pw-play").size(), 1u);

  ::kill(rig.f.app.sound.pc_sound_player->pid(), SIGKILL);
  ASSERT_TRUE(rig.frames_until_player_gone());
  // The exit also cleared the running flag in the held status, so this check finds no stream to
  // join.
  check_pc_sound(rig.f.app, rig.f.clock.now());
  EXPECT_FALSE(rig.f.app.sound.pc_sound_player) << "not restarted in the next frame";
  EXPECT_EQ(rig.programs.calls("pw-play").size(), 1u);

  rig.hold_status(true);  // a later status reports the capture again
  check_pc_sound(rig.f.app, rig.f.clock.now());
  EXPECT_TRUE(rig.f.app.sound.pc_sound_player);
}

TEST(PcSound, StopEndsThePlayerAndAsksTheComputer) {
  SoundRig rig;
  rig.daemon.set_mode("GET", "/api/v1/audio/stream", test::FakeMode::Flood);
  rig.hold_status(true);
  rig.apply_start_reply(true);
  ASSERT_TRUE(rig.f.app.sound.pc_sound_player);
  // The pid is taken now because stopping clears the player that holds it.
  const pid_t pid = rig.f.app.sound.pc_sound_player->pid();
  stop_pc_sound(rig.f.app);
  EXPECT_FALSE(rig.f.app.sound.pc_sound_player);
  // Signal 0 only asks whether the process exists. A zombie would still be found, so a failure
  // shows that the child was reaped as well as ended.
  EXPECT_NE(::kill(pid, 0), 0) << "the player is gone and reaped";
  EXPECT_EQ(rig.f.jobs->count("audio_stop"), 1);
  check_pc_sound(rig.f.app, rig.f.clock.now());
  EXPECT_FALSE(rig.f.app.sound.pc_sound_player) << "the held status no longer restarts it";
}

TEST(PcSound, FiftyStartsAndStopsLeaveNoZombie) {
  SoundRig rig;
  rig.daemon.set_mode("GET", "/api/v1/audio/stream", test::FakeMode::Hang);
  for (int i = 0; i < 50; ++i) {
    start_pc_sound_player(rig.f.app, rig.f.clock.now());
    // Odd rounds run a frame check between start and stop, even rounds stop straight after the
    // start, so both orders are covered.
    if (i % 2) check_pc_sound(rig.f.app, rig.f.clock.now());
    stop_pc_sound(rig.f.app);
  }
  // Counts the children of the whole test process, so one left by an earlier test in the same run
  // would show up here too.
  EXPECT_EQ(zombie_children(), 0);
}

// The reader on its own: which reads are analysed, what is forwarded, and
// how it ends.
struct ReaderRun {
  std::string forwarded;
  bool analysed = false;
  std::optional<JobMsg> message;
};

// Runs the reader in its own thread, writing to one end of a socket pair while this thread drains
// the other. The loop below ends when the reader closes its end, so a reader that forgot to would
// hang the test. Without a flag from the caller the stream runs to its own end.
ReaderRun run_reader(const std::string& base, std::uint32_t rate, std::shared_ptr<std::atomic<bool>> stop = {}) {
  int sv[2];
  EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  auto spectrum = std::make_shared<LocalSpectrum>();
  const Instant before = Clock::now() - 10s;
  // A time well in the past serves as a marker: if it has changed by the end, the reader analysed
  // something.
  spectrum->at = before;
  auto [tx, rx] = make_channel<JobMsg>();
  if (!stop) stop = std::make_shared<std::atomic<bool>>(false);
  // Apart from the sender, the locals are captured by reference, which holds because this function
  // waits for the thread before it returns.
  auto reader = std::async(std::launch::async, [&, tx = std::move(tx)] {
    pc_sound_reader(tx, new_daemon_client(base, "t"), spectrum, sv[1], rate, stop);
  });
  ReaderRun run;
  char buf[65536];
  for (ssize_t n; (n = ::read(sv[0], buf, sizeof buf)) > 0;) run.forwarded.append(buf, static_cast<std::size_t>(n));
  ::close(sv[0]);
  // The time stamp and the channel are read after this wait. Earlier, the reader might still be
  // writing the one or about to send on the other.
  reader.wait();
  run.analysed = spectrum->at != before;
  run.message = rx.try_recv();
  return run;
}

TEST(PcSoundReader, ShortReadsAndLowRatesAreForwardedNotAnalysed) {
  struct Case {
    std::size_t bytes;
    std::uint32_t rate;
    bool analysed;
  };
  // The first case is too short to analyse. The other two fix the lowest rate: 7999 is refused and
  // 8000 accepted. The bytes are forwarded unchanged in all three.
  for (const Case& c : std::vector<Case>{{200, 48000, false}, {40000, 7999, false}, {40000, 8000, true}}) {
    FakeDaemon daemon;
    const std::string bytes = pattern(c.bytes);
    daemon.reply("GET", "/api/v1/audio/stream", {200, bytes, "application/octet-stream"});
    const ReaderRun run = run_reader(daemon.base(), c.rate);
    EXPECT_TRUE(run.forwarded == bytes) << c.bytes << " bytes at " << c.rate;
    EXPECT_EQ(run.analysed, c.analysed) << c.bytes << " bytes at " << c.rate;
    EXPECT_FALSE(run.message);
  }
}

TEST(PcSoundReader, AStreamBrokenMidwayIsReportedWithoutItsStatus) {
  FakeDaemon daemon;
  const std::string bytes = pattern(64 * 1024);
  daemon.reply("GET", "/api/v1/audio/stream", {200, bytes, "application/octet-stream"});
  daemon.set_mode("GET", "/api/v1/audio/stream", test::FakeMode::Drop);
  const ReaderRun run = run_reader(daemon.base(), 48000);
  // The break comes halfway, so 32768 of the 65536 bytes are expected.
  EXPECT_TRUE(run.forwarded == bytes.substr(0, bytes.size() / 2)) << "what came before the break is played";
  ASSERT_TRUE(run.message);
  auto* text = std::get_if<JobMsg::TextResult>(&run.message->value);
  ASSERT_TRUE(text);
  ASSERT_FALSE(text->result);
  EXPECT_TRUE(text->result.error().starts_with("звук: ")) << text->result.error();
  // The reply had begun with status 200, so quoting it would make a broken stream look like a
  // success. A refused stream does name its status.
  EXPECT_EQ(text->result.error().find("HTTP"), std::string::npos) << text->result.error();
}

// A computer whose stream reply is no HTTP at all, then gone: the sound's
// failure still says what failed.
TEST(PcSoundReader, AReplyWithoutAStatusLineIsReportedAsNoAnswer) {
  test::KeepAliveHttp peer({"HTTP/20\n"}, true);
  const ReaderRun run = run_reader(peer.url(""), 48000);
  EXPECT_TRUE(run.forwarded.empty());
  ASSERT_TRUE(run.message);
  auto* text = std::get_if<JobMsg::TextResult>(&run.message->value);
  ASSERT_TRUE(text);
  ASSERT_FALSE(text->result);
  // There is no status or error body to quote, so the text is the sound prefix followed by the
  // general no-answer wording.
  EXPECT_EQ(text->result.error(), std::string("звук: ") + kNoAnswerText);
}

TEST(PcSoundReader, AStopFlagEndsASilentStream) {
  FakeDaemon daemon;
  daemon.set_mode("GET", "/api/v1/audio/stream", test::FakeMode::Hang);
  // The flag is shared by the raising thread and the reader, and run_reader takes it in place of
  // its own. The delay gives the reader time to be waiting on the silent stream before the flag
  // goes up.
  auto stop = std::make_shared<std::atomic<bool>>(false);
  std::thread raise([stop] {
    std::this_thread::sleep_for(200ms);
    stop->store(true);
  });
  // Returns only once the reader has closed the player's input.
  const ReaderRun run = run_reader(daemon.base(), 48000, stop);
  // A std::thread destroyed while still joinable ends the program, so the join comes before the
  // checks.
  raise.join();
  EXPECT_TRUE(run.forwarded.empty());
  EXPECT_FALSE(run.message) << "a stop is no error";
}

}  // namespace
}  // namespace vtl
