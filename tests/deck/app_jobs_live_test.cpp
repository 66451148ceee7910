// The real job threads against the fake daemon on loopback: the tick starts
// them, their one message comes back over the queue and is applied.
#include <gtest/gtest.h>

#include <thread>

#include "support/deck_app_fixture.hpp"
#include "support/fake_daemon.hpp"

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
  DeckConfig c;
  c.last_page = "home";
  HostConfig h = test::test_host("pc1", "old name");
  h.url = daemon.base();
  h.token = "tok";
  c.hosts.push_back(h);
  c.active_host = "pc1";
  c.mirror_deck = false;
  AppServices s = default_services();
  s.play_cue = [](const DeckConfig&, SoundCue) {};
  s.save_config = [](const DeckConfig&) { return Status(); };
  s.check_components = [] { return std::vector<ComponentCheck>{}; };
  DeckApp app = make_deck_app(c, Clock::now(), s);
  app.jobs = make_thread_jobs(app.job_tx);
  return app;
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
