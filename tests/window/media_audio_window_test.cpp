// The computer's sound and player in the real window against the fake
// daemon: the audio page's question answered twice starts a fake player fed
// with the stream, "stop" ends it; the media page's transport buttons send
// their commands with the player's name. A screenshot of each page is kept.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "config/config_json.hpp"
#include "pages/page_kit.hpp"
#include "support/fake_daemon.hpp"
#include "support/live_app.hpp"
#include "support/fake_programs.hpp"
#include "support/picture_samples.hpp"
#include "support/png_check.hpp"
#include "support/temp_env.hpp"
#include "support/window_script.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;

TEST(AudioWindow, TwoConfirmationsStartThePlayerAndStopEndsIt) {
  test::TempHome home;
  test::FakeDaemon daemon;
  std::string stream(4 * 1024 * 1024, '\0');
  // Within a 4096-byte block the pattern repeats every 256 bytes, and each next block is shifted
  // up by one: byte 0 is 0, byte 4096 is 1. A lost, repeated or swapped block in the first 64 KiB
  // therefore shows up in the comparison at the end.
  for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
  daemon.reply("GET", "/api/v1/audio/stream", {200, stream, "application/octet-stream"});
  // The player keeps the first 64 KiB it reads, then holds on without
  // reading, as a player with a full buffer does.
  test::FakePrograms players(test::FakePrograms::PathMode::Only);
  // head stops after exactly 65536 bytes, and exec lets sleep take over the shell's own process,
  // so a signal to that process ends the sleep instead of leaving it behind as a child.
  players.add("pw-play", "/bin/head -c 65536 > \"$f.stdin\"; exec /bin/sleep 30", false);

  DeckConfig config = test::window_config(daemon, "audio");
  // The first yes brings move_sound_asks_left down to 1, the second starts the player. Both taps
  // aim at the same label, so the script waits on that counter in between.
  config.audio.confirmations = 2;
  const fs::path png = test::fresh_shot("audio-page.png");
  // Noted while the player exists, since pc_sound_player is empty once it has stopped.
  pid_t player_pid = 0;
  test::Script s;
  s.steps = {
      {"start button", test::control_settled("start audio"), [&](DeckApp&) { s.tap("start audio"); }},
      {"first yes", test::control_settled("yes, move it"), [&](DeckApp&) { s.tap("yes, move it"); }},
      {"second yes", [](DeckApp& a) { return a.sound.move_sound_asks_left == 1; },
       [&](DeckApp&) { s.tap("yes, move it"); }},
      {"player started", [](DeckApp& a) { return a.sound.pc_sound_player.has_value(); },
       [&](DeckApp& a) { player_pid = a.sound.pc_sound_player->pid(); }},
      {"player fed", [&](DeckApp&) {
         // Wait for the full count: head may still be writing, and a stop at, say, 40000 bytes
         // would fail the comparison below.
         auto calls = players.calls("pw-play");
         return !calls.empty() && calls[0].stdin_data.size() == 65536;
       },
       [](DeckApp&) {}},
      test::screenshot_step(png),
      {"stop button", test::control_settled("stop"), [&](DeckApp&) { s.tap("stop"); }},
      {"stopped", [](DeckApp& a) { return !a.sound.pc_sound_player.has_value(); }, [](DeckApp&) {}},
  };
  DeckRunHooks hooks;
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  ASSERT_EQ(run_deck(WindowOptions{}, config, hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();

  ASSERT_TRUE(daemon.last("POST", "/api/v1/audio/start"));
  EXPECT_TRUE(daemon.last("POST", "/api/v1/audio/stop")) << "stop asks the computer";
  const auto calls = players.calls("pw-play");
  ASSERT_EQ(calls.size(), 1u);
  // Compared inside EXPECT_TRUE so that a mismatch does not print 64 KiB of binary data.
  EXPECT_TRUE(calls[0].stdin_data == stream.substr(0, 65536)) << "the stream's first bytes, in order";
  // Signal 0 delivers nothing and only asks whether the process exists. A dead child that nobody
  // has waited for still exists, so the player must also have been reaped.
  EXPECT_NE(::kill(player_pid, 0), 0) << "the player is gone";
  test::expect_screenshot(png);
}

TEST(MediaWindow, TransportButtonsSendTheirCommands) {
  test::TempHome home;
  test::FakeDaemon daemon;
  const fs::path png = test::fresh_shot("media-page.png");
  test::Script s;
  s.steps = {
      {"state shown", [](DeckApp& a) { return a.media.media && a.media.media->player == "spotify"; },
       [](DeckApp&) {}},
  };
  // control is captured by value, as the steps run after the loop variable is gone.
  for (const char* control : {"media-prev", "media-play-pause", "media-next", "media-stop"})
    s.steps.push_back({control, test::control_settled(control), [&s, control](DeckApp&) { s.tap(control); }});
  s.steps.push_back(test::screenshot_step(png));
  s.steps.push_back({"four commands sent",
                     [&](DeckApp&) {
                       // Counting with >= lets a surplus command through to the exact check below,
                       // rather than stalling the script here.
                       int n = 0;
                       for (const auto& r : daemon.requests()) n += r.path == "/api/v1/media/control";
                       return n >= 4;
                     },
                     [](DeckApp&) {}});
  DeckRunHooks hooks;
  hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
  ASSERT_EQ(run_deck(WindowOptions{}, test::window_config(daemon, "media"), hooks), 0);
  ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();

  std::vector<nlohmann::json> sent;
  for (const auto& r : daemon.requests())
    if (r.path == "/api/v1/media/control") sent.push_back(nlohmann::json::parse(r.body));
  ASSERT_EQ(sent.size(), 4u);
  // In the order of the taps; the action's name differs from the control's, as media-play-pause
  // sends play_pause.
  const char* actions[] = {"prev", "play_pause", "next", "stop"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(sent[i]["action"], actions[i]);
    EXPECT_EQ(sent[i]["player"], "spotify");
  }
  test::expect_screenshot(png);
}

}  // namespace
}  // namespace vtl
