// The visualizer's sources inside the app: when the spectrum poll runs, how
// its results are stored, the deck-side spectrum and the media state as the
// painter reads them; and the real poll thread against the fake daemon.
#include <gtest/gtest.h>

#include <thread>

#include "support/deck_app_fixture.hpp"
#include "support/fake_daemon.hpp"
#include "support/live_app.hpp"
#include "viz/viz.hpp"
#include "viz/viz_painter.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;

// Starts from a computer whose status has just arrived and with the three strip settings off, so a
// spectrum job in a test comes from the one condition that test turns on.
struct PollFixture : AppFixture {
  PollFixture() {
    app.config.viz.nav = app.config.viz.shade = app.config.viz.clock = false;
    app.link.computer_status = DaemonStatus{};
    app.link.status_received_at = clock.now();
  }
};

// Each case is checked twice: the visibility rule must give the expected answer, and one tick must
// start a poll exactly when it does.
TEST(SpectrumPoll, StripShownRule) {
  struct Case {
    const char* what;
    std::function<void(DeckApp&)> setup;
    bool shown;
  } cases[] = {
      {"nothing shows a strip", [](DeckApp&) {}, false},
      {"top bar", [](DeckApp& a) { a.config.viz.nav = true; }, true},
      {"top bar hidden by the screen's full view",
       [](DeckApp& a) {
         a.config.viz.nav = true;
         a.share.screen_full_view = true;
       },
       false},
      {"control centre open", [](DeckApp& a) { a.config.viz.shade = a.cc.open = true; }, true},
      {"control centre closed", [](DeckApp& a) { a.config.viz.shade = true; }, false},
      {"clock page with the clock's strip",
       [](DeckApp& a) {
         // The setting and the page are both needed here; the next case leaves the setting off on
         // the same page and expects no strip.
         a.config.viz.clock = true;
         a.nav.page = Page::Clock;
       },
       true},
      {"clock page without it", [](DeckApp& a) { a.nav.page = Page::Clock; }, false},
      {"full-screen clock", [](DeckApp& a) { a.config.viz.clock = a.nav.fullscreen_clock = true; }, true},
      {"visualizer page", [](DeckApp& a) { a.nav.page = Page::Visualizer; }, true},
      {"audio page", [](DeckApp& a) { a.nav.page = Page::Audio; }, true},
      {"full-screen stage", [](DeckApp& a) { a.nav.fullscreen_visualizer = true; }, true},
  };
  for (const Case& c : cases) {
    // A new fixture per case, since a flag or a poll in flight left by one case would change the
    // next.
    PollFixture f;
    c.setup(f.app);
    EXPECT_EQ(viz_strip_visible(f.app), c.shown) << c.what;
    f.tick();
    EXPECT_EQ(f.jobs->count("spectrum"), c.shown ? 1 : 0) << c.what;
  }
}

// The steps build on one fixture, so the job counts add up through the test and the order of the
// steps matters.
TEST(SpectrumPoll, DueTimesFreshnessAndOneInFlight) {
  PollFixture f;
  f.app.nav.page = Page::Visualizer;
  f.tick();
  ASSERT_EQ(f.jobs->count("spectrum"), 1);
  // 33 ms is 1000 / 30 cut to whole milliseconds. The due time is set when the poll starts, not
  // when its answer comes.
  EXPECT_EQ(f.app.spectrum.due_at, f.clock.now() + 33ms);
  // 100 ms is well past the due time, so only the poll still in flight can hold the next one back.
  f.clock.advance(100ms);
  f.tick();
  EXPECT_EQ(f.jobs->count("spectrum"), 1) << "one in flight";

  // Clearing the flag by hand leaves the due time alone; applying a result would move it as well.
  // The poll is now overdue, and the age of the status is the one thing left to stop it.
  f.app.spectrum.in_flight = false;
  f.app.link.status_received_at = f.clock.now() - 3s;
  f.tick();
  EXPECT_EQ(f.jobs->count("spectrum"), 1) << "a status 3 s old is stale";
  // The age comes out as minus 5 s, which must not be taken for a very old status.
  f.app.link.status_received_at = f.clock.now() + 5s;
  f.tick();
  EXPECT_EQ(f.jobs->count("spectrum"), 2) << "a reply time ahead of now counts as fresh";

  f.app.spectrum.in_flight = false;
  f.app.config.viz.fps = 200;
  // The last poll was spaced at the old rate, so it is due exactly 33 ms later: a due time equal
  // to now already counts. The new due time then uses the capped rate, 1000 / 60 = 16.
  f.clock.advance(33ms);
  f.tick();
  EXPECT_EQ(f.app.spectrum.due_at, f.clock.now() + 16ms) << "fps 200 acts as 60";
  f.app.spectrum.in_flight = false;
  // The clock has not moved, so the next poll is still 16 ms away although nothing is in flight.
  f.tick();
  EXPECT_EQ(f.jobs->count("spectrum"), 3) << "not before it is due";

  // Either switch alone must stop the poll, so each is turned off in its own fixture, by pointer
  // to member, with the other left as it was.
  for (auto off : {&VizCfg::pc, &VizCfg::enabled}) {
    PollFixture g;
    g.app.nav.page = Page::Visualizer;
    g.app.config.viz.*off = false;
    g.app.spectrum.bands = std::vector<float>(24);
    g.tick();
    EXPECT_EQ(g.jobs->count("spectrum"), 0);
    EXPECT_FALSE(g.app.spectrum.bands) << "the source off drops the last frame";
  }
  // The counterpart of the loop above: here the source stays on and only the strip is missing, so
  // the stored frame must survive the tick.
  PollFixture hidden;
  hidden.app.spectrum.bands = std::vector<float>(24);
  hidden.tick();
  EXPECT_TRUE(hidden.app.spectrum.bands) << "a hidden strip keeps the frame";
}

// Feeds results straight into the app and checks what each one does to the stored frame and to the
// time of the next poll.
TEST(SpectrumPoll, ResultsSpaceTheNextPoll) {
  struct Case {
    std::optional<std::size_t> bands;  // none: the request failed
    std::uint8_t fps;
    std::chrono::milliseconds due;
    bool replaced;
  };
  // The rate is held between 10 and 60: fps 5 would give 200 ms but acts as 10, so 100 ms, and 144
  // acts as 60, so 16 ms. A frame without exactly 24 bands waits 250 ms and a failed request 15 s,
  // whatever the rate.
  for (const Case& c : {Case{24, 5, 100ms, true}, Case{24, 144, 16ms, true}, Case{23, 30, 250ms, false},
                        Case{25, 30, 250ms, false}, Case{std::nullopt, 30, 15000ms, false}}) {
    AppFixture f;
    f.app.config.viz.fps = c.fps;
    // The old frame holds 0.1 and the new one 0.9, so the first band alone tells whether the frame
    // was replaced.
    f.app.spectrum.bands = std::vector<float>(24, 0.1f);
    f.app.spectrum.in_flight = true;
    if (c.bands)
      f.apply(JobMsg::Spectrum{f.origin(), vtl::Spectrum{.bands = std::vector<float>(*c.bands, 0.9f)}});
    else
      f.apply(JobMsg::Spectrum{f.origin(), err("offline")});
    EXPECT_FALSE(f.app.spectrum.in_flight);
    // The wait counts from the moment the result is applied; the fixture's clock stands still in
    // between.
    EXPECT_EQ(f.app.spectrum.due_at, f.clock.now() + c.due);
    ASSERT_TRUE(f.app.spectrum.bands);
    EXPECT_FLOAT_EQ(f.app.spectrum.bands->at(0), c.replaced ? 0.9f : 0.1f) << "a frame of the wrong size is ignored";
    EXPECT_FALSE(f.app.toast) << "no toast";
    EXPECT_TRUE(f.cues.empty()) << "no sound";
  }
}

// Adds the sources one by one to show their order: a recent computer frame wins over the local
// spectrum, the local one is used when the computer's is too old, the media animation serves when
// neither is there, and with no source at all every band is zero.
TEST(SpectrumSelect, ReadsTheAppsSources) {
  AppFixture f;
  const Instant now = f.clock.now();
  auto set_local = [&](std::vector<float> bands, Instant at) {
    // The bands and their time are written under one lock, so a reader that takes it cannot pair
    // new bands with an old time.
    std::lock_guard lock(f.app.local_spectrum->mu);
    std::copy(bands.begin(), bands.end(), f.app.local_spectrum->bands.begin());
    f.app.local_spectrum->at = at;
  };
  MediaState playing;
  playing.available = true;
  playing.status = "PLAYING";
  playing.title = "t";
  playing.artist = "a";
  playing.volume = 40;
  f.app.media.media = playing;
  // The expected frame comes from the same function with the same time, 3.0, so the two can be
  // compared exactly.
  const Bands animated = media_animation_bands("t", "a", 40, 30, 3.0);
  EXPECT_EQ(select_spectrum_bands(f.app, now, 3.0), animated);

  f.app.config.viz.media = false;
  EXPECT_EQ(select_spectrum_bands(f.app, now, 3.0), Bands{}) << "the media source off";

  // Media is still off here, so a value of 0.3 can only come from the local frame, which still
  // counts at 500 ms old.
  set_local(std::vector<float>(24, 0.3f), now - 500ms);
  EXPECT_FLOAT_EQ(select_spectrum_bands(f.app, now, 3.0)[5], 0.3f);
  f.app.spectrum.bands = std::vector<float>(24, 0.6f);
  f.app.spectrum.bands_at = now - 800ms;
  EXPECT_FLOAT_EQ(select_spectrum_bands(f.app, now, 3.0)[5], 0.3f) << "computer frame 0.8 s old";
  // Only the age changes, from 800 ms to 100 ms, and that alone moves the choice from the local
  // frame to the computer's.
  f.app.spectrum.bands_at = now - 100ms;
  EXPECT_FLOAT_EQ(select_spectrum_bands(f.app, now, 3.0)[5], 0.6f);

  f.app.spectrum.bands.reset();
}

// ---- the real poll thread against the fake daemon ----------------------------

DeckApp live_app(const test::FakeDaemon& daemon) {
  // With the three strip settings off, the page a test opens decides whether a strip is shown.
  DeckConfig c = test::live_config(daemon, "pc");
  c.viz.nav = c.viz.shade = c.viz.clock = false;
  return test::live_deck_app(c);
}

// Ticks on the real clock for `d`, or until `done`.
template <class Done>
bool tick_for(DeckApp& app, std::chrono::milliseconds d, Done done) {
  // The result is false when the time runs out. Tests that only want to let time pass give a
  // condition that is never true and ignore the result.
  const auto until = Clock::now() + d;
  TickIo io;
  io.sys_root = "/nonexistent-sys-root";
  while (Clock::now() < until) {
    frame_tick(app, Clock::now(), io);
    if (done()) return true;
    // Gives the poll and daemon threads time to run; 2 ms is well under the shortest poll interval
    // of 16 ms.
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

// Keeps the daemon's own order, which the check of the gaps between requests relies on.
std::vector<test::RecordedRequest> spectrum_requests(const test::FakeDaemon& d) {
  std::vector<test::RecordedRequest> out;
  for (auto& r : d.requests())
    if (r.path == "/api/v1/spectrum") out.push_back(r);
  return out;
}

// The comma goes before each number but the first, so n = 2 gives two numbers with one comma and n
// = 0 gives an empty array.
std::string bands_json(std::size_t n, float v) {
  std::string s = "[";
  for (std::size_t i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(v);
  return s + "]";
}

TEST(SpectrumPollLive, OnlyWhileShownAtTheVisualizerRate) {
  test::FakeDaemon daemon;
  daemon.require_token("tok");
  daemon.reply_json("GET", "/api/v1/spectrum", R"({"seq":3,"active":false,"bands":)" + bands_json(24, 0.5f) + "}");
  DeckApp app = live_app(daemon);
  app.config.viz.fps = 10;
  // The status has to arrive first: without one no poll would start anyway, and finding no
  // requests would prove nothing about the strip.
  ASSERT_TRUE(tick_for(app, 3s, [&] { return app.link.computer_status.has_value(); }));
  tick_for(app, 300ms, [] { return false; });
  EXPECT_TRUE(spectrum_requests(daemon).empty()) << "no strip on screen";

  app.nav.page = Page::Visualizer;
  ASSERT_TRUE(tick_for(app, 3s, [&] { return spectrum_requests(daemon).size() >= 4; }));
  const auto reqs = spectrum_requests(daemon);
  EXPECT_EQ(reqs[0].header("authorization"), "Bearer tok");
  // fps 10 means 100 ms between polls; the check allows 1 ms less. Four requests give at least
  // three gaps to measure.
  for (std::size_t i = 1; i < reqs.size(); ++i) EXPECT_GE(reqs[i].at - reqs[i - 1].at, 99ms) << "10 per second";
  ASSERT_TRUE(app.spectrum.bands) << "\"active\": false is shown like any frame";
  EXPECT_FLOAT_EQ(app.spectrum.bands->at(0), 0.5f);

  app.nav.page = Page::Home;
  // Lets a poll that had already started reach the daemon before the count is taken. The 300 ms
  // after it would hold about three more polls at this rate.
  tick_for(app, 50ms, [] { return false; });
  const std::size_t seen = spectrum_requests(daemon).size();
  tick_for(app, 300ms, [] { return false; });
  EXPECT_EQ(spectrum_requests(daemon).size(), seen) << "the strip left the screen";
}

// A reply that parses but has the wrong number of bands is retried after 250 ms. One that cannot
// be parsed, or an HTTP error, counts as a failed request and waits 15 s.
TEST(SpectrumPollLive, RepliesTheDeckCannotUse) {
  struct Case {
    const char* what;
    test::CannedReply reply;
    std::chrono::milliseconds backoff;
  } cases[] = {
      {"23 bands", {200, R"({"bands":)" + bands_json(23, 0.9f) + "}"}, 250ms},
      {"25 bands", {200, R"({"bands":)" + bands_json(25, 0.9f) + "}"}, 250ms},
      {"a key twice", {200, R"({"bands":[],"bands":[]})"}, 15s},
      {"HTTP 500", {500, R"({"error":"no mixer"})"}, 15s},
  };
  for (const Case& c : cases) {
    test::FakeDaemon daemon;
    daemon.reply("GET", "/api/v1/spectrum", c.reply);
    DeckApp app = live_app(daemon);
    app.nav.page = Page::Visualizer;
    app.spectrum.bands = std::vector<float>(24, 0.1f);
    app.spectrum.bands_at = Clock::now();
    // Waits for both conditions, as the daemon logs a request before the app has applied its
    // reply.
    ASSERT_TRUE(tick_for(app, 3s, [&] { return !spectrum_requests(daemon).empty() && !app.spectrum.in_flight; }))
        << c.what;
    const Instant applied = Clock::now();
    ASSERT_TRUE(app.spectrum.due_at) << c.what;
    // The time is read just after the tick that applied the reply, so slightly less than the full
    // wait remains. For 250 ms the rest must lie above 150 and at most 250, which the normal poll
    // spacing cannot reach.
    EXPECT_LE(*app.spectrum.due_at - applied, c.backoff) << c.what;
    EXPECT_GT(*app.spectrum.due_at - applied, c.backoff - 100ms) << c.what;
    ASSERT_TRUE(app.spectrum.bands);
    EXPECT_FLOAT_EQ(app.spectrum.bands->at(0), 0.1f) << c.what << ": the old frame stays";
    EXPECT_FALSE(app.toast) << c.what;
  }

  // The array form is read like the object (seq, active, source, bands).
  test::FakeDaemon daemon;
  daemon.reply_json("GET", "/api/v1/spectrum", "[7,true,\"mix\"," + bands_json(24, 0.25f) + "]");
  DeckApp app = live_app(daemon);
  app.nav.page = Page::Visualizer;
  ASSERT_TRUE(tick_for(app, 3s, [&] { return app.spectrum.bands.has_value(); }));
  EXPECT_FLOAT_EQ(app.spectrum.bands->at(3), 0.25f);
}

TEST(SpectrumPollLive, AStalledComputerHoldsOnePoll) {
  test::FakeDaemon daemon;
  daemon.set_mode("GET", "/api/v1/spectrum", test::FakeMode::Stall, 800ms);
  DeckApp app = live_app(daemon);
  app.nav.page = Page::Visualizer;
  ASSERT_TRUE(tick_for(app, 3s, [&] { return !spectrum_requests(daemon).empty(); }));
  // Even at the slowest rate, one poll per 100 ms, several more would fall due in these 400 ms,
  // while the first reply is held for 800.
  tick_for(app, 400ms, [] { return false; });
  EXPECT_EQ(spectrum_requests(daemon).size(), 1u) << "never two at a time";
  EXPECT_TRUE(app.spectrum.in_flight);
  ASSERT_TRUE(tick_for(app, 3s, [&] { return !app.spectrum.in_flight; }));
  EXPECT_TRUE(app.spectrum.bands) << "the late reply is used";
}

}  // namespace
}  // namespace vtl
