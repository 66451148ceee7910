// The real app in its offscreen window with an own Home Assistant server in
// its settings: the 4 s poll of states and areas with the trimmed token, a
// server that never answers, and replies that are broken in every way.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>

#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "config/config_json.hpp"
#include "support/fake_home_assistant.hpp"
#include "support/temp_env.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::FakeHomeAssistant;
using test::FakeMode;
using Steady = std::chrono::steady_clock;

// The address is wrapped in a space and "/ ", the token in two spaces and a newline. The exact
// path and Authorization comparisons in the tests therefore hold only if the app trims both before
// it builds a request.
DeckConfig own_server_config(const FakeHomeAssistant& ha) {
  DeckConfig config = default_deck_config();
  config.lang = "en";
  config.ha_instances = {HaInstance{"s1", "home", " " + ha.base() + "/ ", std::string("  ") + FakeHomeAssistant::kToken + "\n"}};
  config.ha_active = "s1";
  return config;
}

// Both comparisons are exact, so a request to "//api/states" would not count as "/api/states".
// Each match adds 1, because the bool converts to int.
int count(const FakeHomeAssistant& ha, const std::string& method, const std::string& path) {
  int n = 0;
  for (const auto& r : ha.requests()) n += r.method == method && r.path == path;
  return n;
}

// Runs the app on the Home Assistant page until `done` says so or `limit`
// passes; `frame` sees every frame with the time since the start.
void run_on_ha_page(DeckConfig config, std::chrono::milliseconds limit,
                    const std::function<bool(DeckApp&, Steady::duration)>& frame) {
  Steady::time_point start;
  DeckRunHooks hooks;
  hooks.started = [&](DeckApp& app) {
    start = Steady::now();
    open_page(app, Page::Ha, start);
  };
  hooks.frame_done = [&](DeckApp& app) {
    const auto elapsed = Steady::now() - start;
    // Passing the limit is a normal end, not a failure: a callback that always returns false uses
    // it as the length of the run. The limit is tested first, so `frame` does not see the frame
    // that exceeds it.
    if (elapsed > limit || frame(app, elapsed)) return request_close();
    request_repaint_after(30);
  };
  // A failed ASSERT leaves only this helper, so the calling test still goes on to its own checks.
  ASSERT_EQ(run_deck(WindowOptions{}, std::move(config), hooks), 0);
}

TEST(HaDataWindow, AnOwnServerIsPolledEveryFourSecondsWithTheTrimmedToken) {
  test::TempHome home;
  FakeHomeAssistant ha;
  ha.set_areas({{"kitchen", "Kitchen", {"light.l0"}}});
  // Both values are overwritten as frames pass, so the checks see the last state before closing.
  // Only areas are set on the fake; the three entities are the ones it serves by itself.
  std::size_t entities = 0;
  std::string area;
  const std::string out = test::captured_output(home, [&] {
    run_on_ha_page(own_server_config(ha), 9500ms, [&](DeckApp& app, Steady::duration) {
      entities = app.ha.entities.size();
      if (!app.ha.entities.empty()) area = app.ha.entities[0].area;
      return false;
    });
  });
  EXPECT_EQ(entities, 3u);
  EXPECT_EQ(area, "Kitchen");
  const int polls = count(ha, "GET", "/api/states");
  // Polls at about 0, 4 and 8 s fit into 9.5 s, which gives three. Slow starts or replies can push
  // the third past the end, so two also pass.
  EXPECT_GE(polls, 2);
  EXPECT_LE(polls, 3);
  EXPECT_EQ(count(ha, "POST", "/api/template"), polls);
  for (const auto& r : ha.requests())
    EXPECT_EQ(r.header("authorization"), std::string("Bearer ") + FakeHomeAssistant::kToken);
  EXPECT_EQ(out.find(FakeHomeAssistant::kToken), std::string::npos) << out;
}

TEST(HaDataWindow, AServerThatNeverAnswersIsAskedOnceAtATimeAndTheFramesGoOn) {
  test::TempHome home;
  FakeHomeAssistant ha;
  // The stall outlasts the whole 12.5 s run, so only the app's own limit can end a request.
  ha.server().set_mode("GET", "/api/states", FakeMode::Stall, 60s);
  int frames = 0, asked_early = 0;
  std::string error;
  const std::string out = test::captured_output(home, [&] {
    run_on_ha_page(own_server_config(ha), 12500ms, [&](DeckApp& app, Steady::duration elapsed) {
      ++frames;
      // By 9.5 s two more 4 s polls would have been due, at about 4 and 8 s. A poll that ignored
      // the open request would raise this maximum above 1.
      if (elapsed < 9500ms) asked_early = std::max(asked_early, count(ha, "GET", "/api/states"));
      error = app.ha.states_error;
      return false;
    });
  });
  EXPECT_EQ(asked_early, 1) << "the next request waits for the 10 s limit";
  // The second request starts after the first gives up at about 10 s and stalls too, so a third
  // cannot fit before 12.5 s.
  EXPECT_EQ(count(ha, "GET", "/api/states"), 2);
  EXPECT_FALSE(error.empty()) << "the limit ends the request with an error";
  EXPECT_GT(frames, 100) << "the window kept drawing";
  EXPECT_EQ(out.find(FakeHomeAssistant::kToken), std::string::npos) << out;
}

TEST(HaDataWindow, BrokenRepliesNeverStopTheApp) {
  test::TempHome home;
  FakeHomeAssistant ha;
  struct Breakage {
    const char* path;
    const char* method;
    FakeMode mode;
    std::size_t size = 0;
  };
  // The order matters: the first four entries break the states reply and the last two the areas
  // reply, and the checks at the end split the errors at index 4.
  const std::vector<Breakage> breakages = {
      {"/api/states", "GET", FakeMode::Garbage},
      {"/api/states", "GET", FakeMode::Drop},
      {"/api/states", "GET", FakeMode::Oversized, kMaxReplyBytes + 10},
      {"/api/states", "GET", FakeMode::Flood},
      {"/api/template", "POST", FakeMode::Garbage},
      {"/api/template", "POST", FakeMode::Drop},
  };
  std::size_t next = 0;
  int current = -1;      // the breakage in place, none for the first fetch
  bool waiting = false;  // set in place, its fetch not started yet
  bool applied = false;
  std::vector<std::string> errors;
  const std::string out = test::captured_output(home, [&] {
    run_on_ha_page(own_server_config(ha), 60s, [&](DeckApp& app, Steady::duration) {
      if (app.ha.in_flight) {
        applied = true;
        waiting = false;
        return false;
      }
      // This is the first frame after a fetch ended, so each result is recorded once. The fetch
      // made before any breakage has `current` at -1 and is left out.
      if (applied) {
        applied = false;
        if (current >= 0) errors.push_back(app.ha.states_error);
      }
      // Without this wait the next frame would replace the breakage before any fetch had met it.
      if (waiting) return false;
      if (next == breakages.size()) return true;
      const Breakage& b = breakages[next];
      current = static_cast<int>(next++);
      // Both endpoints go back to normal first, so a broken states reply cannot linger while the
      // areas reply is tested.
      ha.server().set_mode("GET", "/api/states", FakeMode::Normal);
      ha.server().set_mode("POST", "/api/template", FakeMode::Normal);
      ha.server().set_mode(b.method, b.path, b.mode, 0ms, b.size);
      // Backdating the last request makes the next poll due at once instead of after the 4 s
      // interval.
      app.ha.requested_at = Steady::now() - 60s;
      waiting = true;
      return false;
    });
  });
  // A run cut off by the 60 s limit has recorded fewer errors and fails here, before the loops
  // index the list.
  ASSERT_EQ(errors.size(), breakages.size());
  for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(errors[i].empty()) << i;
  for (std::size_t i = 4; i < errors.size(); ++i) EXPECT_TRUE(errors[i].empty()) << "a broken areas reply is no error";
  EXPECT_EQ(out.find(FakeHomeAssistant::kToken), std::string::npos) << out;
}

}  // namespace
}  // namespace vtl
