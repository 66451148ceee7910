// The window loop's pace in the real app under SDL's offscreen driver, where
// the buffer swap waits for nothing: a spinner that never stops (a Home
// Assistant whose states never come) is drawn at most once per refresh, and
// SIGTERM ends the program while that request is still under way.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <optional>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "support/fake_home_assistant.hpp"
#include "support/temp_env.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

TEST(FramePaceWindow, EndlessSpinnerIsPacedAndSigtermEndsTheRequestInFlight) {
  test::TempHome home;
  test::FakeHomeAssistant ha;
  ha.server().set_mode("GET", "/api/states", test::FakeMode::Hang);
  DeckConfig config = default_deck_config();
  config.lang = "en";
  config.last_page = "ha";
  // Nothing listens on the computer's port.
  config.hosts.push_back(HostConfig{.id = "desk", .name = "desk", .url = "http://127.0.0.1:9"});
  config.active_host = "desk";
  config.ha_url = ha.base();
  config.ha_token = test::FakeHomeAssistant::kToken;

  const Steady::time_point give_up = Steady::now() + 60s;
  std::optional<Steady::time_point> counting_from, quit_at;
  int frames = 0;
  double per_second = 0;
  bool request_in_flight_at_quit = false;
  DeckRunHooks hooks;
  hooks.frame_done = [&](DeckApp& app) {
    const Steady::time_point now = Steady::now();
    if (quit_at) return;
    if (now > give_up) return request_close();
    if (!counting_from) {
      // From the moment the server holds the request, the spinner shows.
      if (app.ha.in_flight && !ha.requests().empty()) counting_from = now;
      return;
    }
    ++frames;
    const double seconds = std::chrono::duration<double>(now - *counting_from).count();
    if (seconds < 3.0) return;
    per_second = frames / seconds;
    request_in_flight_at_quit = app.ha.in_flight;
    quit_at = now;
    ::kill(::getpid(), SIGTERM);
  };
  ASSERT_EQ(run_deck(WindowOptions{}, config, hooks), 0);
  const Steady::time_point ended = Steady::now();

  ASSERT_TRUE(quit_at) << "the states request never reached the server";
  EXPECT_GT(frames, 0);
  EXPECT_LE(per_second, 62.0);
  EXPECT_TRUE(request_in_flight_at_quit);
  EXPECT_LT(ended - *quit_at, 3s);
}

}  // namespace
}  // namespace vtl
