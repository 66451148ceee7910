// The real job threads against the fake daemon on loopback: the tick starts
// them, their one message comes back over the queue and is applied.
#include <gtest/gtest.h>

#include <thread>

#include "support/deck_app_fixture.hpp"
#include "support/fake_daemon.hpp"
#include "support/live_app.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;

// Ticks on the real clock until `done` or two seconds have passed.
template <class Done>
bool tick_until(DeckApp& app, Done done) {
  const auto until = Clock::now() + 2s;
  TickIo io;
  io.sys_root = "/nonexistent-sys-root";
  while (Clock::now() < until) {
    frame_tick(app, Clock::now(), io);
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

DeckApp live_app(const test::FakeDaemon& daemon) {
  return test::live_deck_app(test::live_config(daemon, "old name"));
}

TEST(LiveJobs, StatusAndNotificationsRoundTrip) {
  test::FakeDaemon daemon;
  daemon.require_token("tok");
  DeckApp app = live_app(daemon);
  ASSERT_TRUE(tick_until(app, [&] { return app.link.computer_status && app.notes.after_id > 0; }))
      << app.link.status_error;
  EXPECT_FALSE(app.link.status_in_flight);
  EXPECT_EQ(app.config.hosts[0].name, app.link.computer_status->name) << "renamed to the daemon's name";
  EXPECT_GT(app.config.hosts[0].last_seen_ms, 0u);
  auto req = daemon.last("GET", "/api/v1/status");
  ASSERT_TRUE(req);
  EXPECT_EQ(req->header("authorization"), "Bearer tok");
  EXPECT_TRUE(daemon.last("GET", "/api/v1/notifications"));
}

TEST(LiveJobs, AFailingComputerLeavesTheErrorText) {
  test::FakeDaemon daemon;
  daemon.reply_json("GET", "/api/v1/status", R"({"error":"busy"})", 503);
  DeckApp app = live_app(daemon);
  ASSERT_TRUE(tick_until(app, [&] { return !app.link.status_error.empty(); }));
  EXPECT_EQ(app.link.status_error, "busy (HTTP 503)");
  EXPECT_FALSE(app.link.computer_status);
  EXPECT_FALSE(app.toast) << "poll failures show no toast";
}

}  // namespace
}  // namespace vtl
