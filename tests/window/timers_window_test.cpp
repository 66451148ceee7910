// The timers page in the real app under SDL's offscreen driver: one
// screenshot per mode (kept as artefacts), and a countdown started by a
// finger tap that ends with the notify cue through a fake player.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "support/cue_players.hpp"
#include "support/temp_env.hpp"
#include "support/window_script.hpp"
#include "support/window_shot.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;

// English, opening on the timers page: a paired computer makes the saved
// page the start page; nothing listens on its port.
DeckConfig timers_config() {
  DeckConfig config = default_deck_config();
  config.lang = "en";
  config.last_page = "timers";
  config.hosts.push_back(HostConfig{.id = "desk", .name = "desk", .url = "http://127.0.0.1:9"});
  return config;
}

void shoot(const std::string& name, const std::function<void(TimersState&)>& setup) {
  test::shoot_window(name, timers_config(), [&](DeckApp& app) { setup(app.timers); });
}

TEST(TimersWindow, ScreenshotOfEachMode) {
  shoot("timers-countdown.png", [](TimersState& t) { t.countdown = {300, 252.4, false, false}; });
  shoot("timers-stopwatch.png", [](TimersState& t) {
    t.timer_mode = TimerMode::Stopwatch;
    t.stopwatch = {{10.5, 25.75, 31.25, 47.1}, 52.3, false};
  });
  shoot("timers-pomodoro.png", [](TimersState& t) {
    t.timer_mode = TimerMode::Pomodoro;
    t.pomodoro = {300, 171, 2, PomodoroPhase::ShortBreak, false, false};
  });
}

TEST(TimersEndToEnd, ATappedCountdownEndsWithOneNotifyCue) {
  for (bool timer_sound : {true, false}) {
    SCOPED_TRACE(timer_sound ? "timers' sound on" : "timers' sound off");
    test::TempHome home;
    test::FakePrograms players(test::FakePrograms::PathMode::Only);
    players.add("pw-play", "exit 0", false);
    DeckConfig config = timers_config();
    config.sound.enabled = true;
    config.sound.volume = 70;
    config.timers.countdown_secs = 3;
    config.timers.sound = timer_sound;

    test::Script s;
    std::chrono::steady_clock::time_point tapped, ended;
    s.steps = {
        {"start button", test::control_settled("start"),
         [&](DeckApp&) {
           s.tap("start");
           tapped = std::chrono::steady_clock::now();
         }},
        {"countdown ended", [](DeckApp& a) { return a.timers.countdown.finished; },
         [&](DeckApp& a) {
           ended = std::chrono::steady_clock::now();
           EXPECT_EQ(a.toast ? a.toast->text : "", "time is up");
         }},
    };
    DeckRunHooks hooks;
    hooks.frame_done = [&](DeckApp& app) { s.frame(app); };
    ASSERT_EQ(run_deck(WindowOptions{}, config, hooks), 0);
    ASSERT_FALSE(s.timed_out) << "stuck at: " << s.stuck_at();
    const double took = std::chrono::duration<double>(ended - tapped).count();
    EXPECT_GE(took, 2.9) << "ended before its 3 s";
    EXPECT_LT(took, 15.0);
    EXPECT_EQ(test::cue_plays(players, "pw-play", "notify"), timer_sound ? 1 : 0);
  }
}

}  // namespace
}  // namespace vtl
