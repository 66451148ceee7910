// The real job threads against the fake daemon on loopback: the tick starts
// them, their one message comes back over the queue and is applied.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/deck_app_fixture.hpp"
#include "support/fake_daemon.hpp"
#include "support/live_app.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;

// Ticks on the real clock until `done` or two seconds have passed.
template <class Done>
bool tick_until(DeckApp& app, Done done) {
  // The deadline uses the real clock because the requests run on real threads over loopback and
  // take real time.
  const auto until = Clock::now() + 2s;
  TickIo io;
  // This path does not exist, so whatever the tick looks up below its system root is missing,
  // whichever machine runs the test.
  io.sys_root = "/nonexistent-sys-root";
  while (Clock::now() < until) {
    frame_tick(app, Clock::now(), io);
    // Asked right after a tick, since results reach `app` only when a tick applies them. The sleep
    // that follows gives the job threads time to finish a request.
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

// The host starts out as "old name", so a test can tell when the name from the daemon's status has
// replaced it.
DeckApp live_app(const test::FakeDaemon& daemon) {
  return test::live_deck_app(test::live_config(daemon, "old name"));
}

TEST(LiveJobs, StatusAndNotificationsRoundTrip) {
  test::FakeDaemon daemon;
  daemon.require_token("tok");
  DeckApp app = live_app(daemon);
  // Status and notifications are separate requests that may finish in either order, so the wait
  // needs both. `after_id` above 0 means that a notification batch has been applied.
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
  // The expected text joins both parts of this reply: "busy" from the JSON body and 503 from the
  // HTTP status.
  daemon.reply_json("GET", "/api/v1/status", R"({"error":"busy"})", 503);
  DeckApp app = live_app(daemon);
  ASSERT_TRUE(tick_until(app, [&] { return !app.link.status_error.empty(); }));
  EXPECT_EQ(app.link.status_error, "busy (HTTP 503)");
  EXPECT_FALSE(app.link.computer_status);
  EXPECT_FALSE(app.toast) << "poll failures show no toast";
}

// Ticks on a clock that runs 100 ms ahead per tick, so the poll spacings
// pass quickly, until `done` or ten seconds of real time.
template <class Done>
bool fast_tick_until(DeckApp& app, Instant& now, Done done) {
  const auto until = Clock::now() + 10s;
  TickIo io;
  io.sys_root = "/nonexistent-sys-root";
  while (Clock::now() < until) {
    // `now` belongs to the caller, so a second call carries on from the time the first one
    // reached. With a 5 ms sleep per tick, ten seconds of app time need 100 ticks, or roughly half
    // a second of real time.
    now += 100ms;
    frame_tick(app, now, io);
    if (done()) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

// A daemon that restarts: its uptime goes back and its notification ids
// begin again at 1.
struct RestartingDaemon {
  // Guards `uptime` and `notes`: the daemon's replies read them while the test thread may be
  // swapping them in `run`.
  std::mutex lock;
  std::uint64_t uptime = 3600;
  std::vector<std::pair<std::uint64_t, std::string>> notes;  // id, summary

  // Swaps the current uptime into the sample reply. The sample must hold exactly the text in
  // `from`; otherwise `find` gives npos and `replace` throws.
  std::string status() {
    std::string s = test::FakeDaemon::sample("status");
    const std::string from = R"("uptime_secs":3600)";
    std::lock_guard g(lock);
    return s.replace(s.find(from), from.size(), R"("uptime_secs":)" + std::to_string(uptime));
  }
  // `after` is exclusive: with ids 1 to 3, after 1 returns 2 and 3, and after 318 returns "[]".
  // `out` starts as "[", so a size above 1 means an entry precedes this one and a comma is due.
  // Summaries go in unescaped and must be plain text.
  std::string notifications_after(std::uint64_t after) {
    std::lock_guard g(lock);
    std::string out = "[";
    for (const auto& [id, summary] : notes)
      if (id > after)
        out += std::string(out.size() > 1 ? "," : "") + R"({"id":)" + std::to_string(id) + R"(,"app":"Mail","summary":")" +
               summary + R"(","body":"","icon":"","image":"","urgency":0,"ts":1700000000000,"has_actions":false})";
    return out + "]";
  }
  // Uptime and notes change under one lock, so no reply is built from a half-made switch. Both
  // ends of the id range are included.
  void run(std::uint64_t up, std::uint64_t first, std::uint64_t last, const std::string& name) {
    std::lock_guard g(lock);
    uptime = up;
    notes.clear();
    for (std::uint64_t id = first; id <= last; ++id) notes.emplace_back(id, name + " " + std::to_string(id));
  }
};

TEST(LiveJobs, NotificationsAfterADaemonRestartAppear) {
  test::FakeDaemon daemon;
  RestartingDaemon pc;
  pc.run(3600, 300, 318, "before");
  daemon.respond("GET", "/api/v1/status", [&](const test::RecordedRequest&) { return test::CannedReply{200, pc.status()}; });
  daemon.respond("GET", "/api/v1/notifications", [&](const test::RecordedRequest& r) {
    const auto after = r.params.find("after_id");
    return test::CannedReply{200, pc.notifications_after(after == r.params.end() ? 0 : std::stoull(after->second))};
  });
  DeckApp app = live_app(daemon);
  Instant now = Clock::now();
  // The old run must be fully known before the restart: its uptime of 3600 and its last id, 318.
  ASSERT_TRUE(fast_tick_until(app, now, [&] { return app.link.computer_status && app.notes.after_id == 318; }));

  // The new ids 1 to 3 all lie below 318, so a client that kept asking after 318 would get an
  // empty list forever. The uptime falling from 3600 to 5 is the sign of a new run.
  pc.run(5, 1, 3, "after");
  ASSERT_TRUE(fast_tick_until(app, now, [&] { return app.notes.live.size() == 3 && app.notes.after_id == 3; }))
      << "after_id " << app.notes.after_id << ", " << app.notes.live.size() << " live";
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(app.notes.live[i].summary, "after " + std::to_string(i + 1));
  EXPECT_EQ(app.notes.unread_count, 3u);
  EXPECT_TRUE(std::none_of(app.notes.log.begin(), app.notes.log.end(),
                           [](const Notification& n) { return n.summary.starts_with("before"); }))
      << "the history of the old run is gone";
}

}  // namespace
}  // namespace vtl
