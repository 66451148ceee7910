// The media state: the commands with their local edits and wire bodies, the
// seek hold, who polls, the cover pipeline keyed by art id, and the texts
// the page derives from the state.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <thread>

#include "media/media.hpp"
#include "media/media_model.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/fake_daemon.hpp"
#include "support/picture_samples.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;
using test::FakeDaemon;

// Checks the media state from command to wire and back. A command edits the local MediaState at
// once and records a job; the tests take that job's body and run it against a FakeDaemon to see
// the request and the resulting text. Poll replies and covers go the other way, applied as job
// messages, with rules for which local values survive them. The last test uses real thread jobs in
// place of the recorder. The remaining ones check the plain functions that turn state into texts,
// ranges and polling choices.
TEST(MediaCommand, LocalEditAndWireBody) {
  struct Case {
    std::string action;
    double value;
    std::function<void(MediaState&)> before;
    std::function<void(const MediaState&)> check;
    // The value expected in the request. It is the value as given, while the local copy is
    // clamped: volume 150 is stored as 100 but sent as 150, and 42.9 is stored as 42 but sent
    // whole.
    nlohmann::json wire_value;
  };
  const std::vector<Case> cases = {
      {"play_pause", 0, [](MediaState& s) { s.status = "PLAYING"; },
       [](const MediaState& s) { EXPECT_EQ(s.status, "Paused"); }, 0.0},
      {"play_pause", 0, [](MediaState& s) { s.status = "playing"; },
       [](const MediaState& s) { EXPECT_EQ(s.status, "Paused"); }, 0.0},
      {"play_pause", 0, [](MediaState& s) { s.status = "Stopped"; },
       [](const MediaState& s) { EXPECT_EQ(s.status, "Playing"); }, 0.0},
      {"play_pause", 0, [](MediaState& s) { s.status = ""; },
       [](const MediaState& s) { EXPECT_EQ(s.status, "Playing"); }, 0.0},
      {"volume", 150, [](MediaState& s) { s.muted = true; },
       [](const MediaState& s) {
         EXPECT_EQ(s.volume, 100);
         // Setting a volume also lifts the mute in the local copy.
         EXPECT_FALSE(s.muted);
       },
       150.0},
      {"volume", -3, [](MediaState&) {}, [](const MediaState& s) { EXPECT_EQ(s.volume, 0); }, -3.0},
      {"volume", 42.9, [](MediaState&) {}, [](const MediaState& s) { EXPECT_EQ(s.volume, 42); }, 42.9},
      {"seek", -5, [](MediaState& s) { s.position = 80; },
       [](const MediaState& s) { EXPECT_EQ(s.position, 0.0); }, -5.0},
      {"mute", 0, [](MediaState& s) { s.muted = false; }, [](const MediaState& s) { EXPECT_TRUE(s.muted); }, 0.0},
      {"next", 0, [](MediaState& s) { s.status = "Playing"; },
       [](const MediaState& s) { EXPECT_EQ(s.status, "Playing"); }, 0.0},
  };
  FakeDaemon daemon;
  for (const Case& c : cases) {
    AppFixture f;
    MediaState s;
    s.player = "spotify";
    c.before(s);
    f.app.media.media = s;
    // A held position is planted so that the seek case can show it being released.
    f.app.media.position_hold = 12.0;
    // Set to now, so the shift five seconds back is visible after the command.
    f.app.media.requested_at = f.clock.now();
    run_media_command(f.app, c.action, c.value, f.clock.now());
    SCOPED_TRACE(c.action + " " + std::to_string(c.value));
    c.check(*f.app.media.media);
    EXPECT_EQ(f.app.media.requested_at, f.clock.now() - 5s) << "the next frame polls";
    if (c.action == "seek") { EXPECT_FALSE(f.app.media.position_hold); }

    ASSERT_EQ(f.jobs->count("media_control"), 1);
    // The daemon is shared by all the cases; clearing it makes sure the request found below
    // belongs to this one.
    daemon.clear_requests();
    // The recorded job has not run yet. Its body is called here on the test's own thread, with a
    // client for the fake daemon.
    auto msg = f.jobs->body("media_control")(new_daemon_client(daemon.base(), "t"));
    ASSERT_TRUE(msg);
    const auto req = daemon.last("POST", "/api/v1/media/control");
    ASSERT_TRUE(req);
    EXPECT_EQ(nlohmann::json::parse(req->body),
              (nlohmann::json{{"action", c.action}, {"player", "spotify"}, {"value", c.wire_value}}));
    auto* text = std::get_if<JobMsg::TextResult>(&msg->value);
    ASSERT_TRUE(text && text->result);
    EXPECT_EQ(*text->result, "") << "success says nothing";
  }
}

TEST(MediaCommand, WithoutComputerOnlyTheLocalCopyChanges) {
  AppFixture f{DeckConfig{}};
  // There is no media state yet, so the command has to create one; its empty status counts as not
  // playing and flips to "Playing".
  run_media_command(f.app, "play_pause", 0, f.clock.now());
  ASSERT_TRUE(f.app.media.media);
  EXPECT_EQ(f.app.media.media->status, "Playing");
  choose_media_sink(f.app, "hdmi");
  EXPECT_EQ(f.app.media.media->sink, "hdmi");
  // The recorder saw no launch at all, for the command or for the sink choice.
  EXPECT_TRUE(f.jobs->launched.empty());
}

TEST(MediaCommand, SinkAndPlayerChoices) {
  FakeDaemon daemon;
  AppFixture f;
  choose_media_sink(f.app, "Speakers & Co");
  choose_media_player(f.app, "vlc", f.clock.now());
  EXPECT_EQ(f.app.media.media->sink, "Speakers & Co");
  EXPECT_EQ(f.app.media.media->player, "vlc");
  EXPECT_EQ(f.app.media.requested_at, f.clock.now() - 5s);

  auto sink = f.jobs->body("media_sink")(new_daemon_client(daemon.base(), "t"));
  // For a sink change the request carries the sink's name in the "player" field; the action tells
  // the two uses apart.
  EXPECT_EQ(nlohmann::json::parse(daemon.last("POST", "/api/v1/media/control")->body),
            (nlohmann::json{{"action", "sink"}, {"player", "Speakers & Co"}, {"value", 0.0}}));
  // Unlike the plain commands, whose success text is empty, a sink change reports the chosen
  // output.
  EXPECT_EQ(*std::get<JobMsg::TextResult>(sink->value).result, "выход: Speakers & Co");
  auto select = f.jobs->body("media_select")(new_daemon_client(daemon.base(), "t"));
  EXPECT_EQ(nlohmann::json::parse(daemon.last("POST", "/api/v1/media/control")->body)["action"], "select");

  daemon.reply_json("POST", "/api/v1/media/control", R"({"error":"no such sink"})", 404);
  // The same recorded body can be run again; this time the daemon refuses, and its text comes back
  // as an error with the status added.
  auto failed = f.jobs->body("media_sink")(new_daemon_client(daemon.base(), "t"));
  EXPECT_EQ(std::get<JobMsg::TextResult>(failed->value).result.error(), "no such sink (HTTP 404)");
}

TEST(MediaState, APollKeepsTheHeldPosition) {
  AppFixture f;
  f.app.media.position_hold = 95.0;
  f.app.media.in_flight = true;
  MediaState reply;
  reply.position = 30;
  reply.title = "Song";
  f.apply(JobMsg::Media{f.origin(), reply});
  // While a position is held, only that field of the reply is overridden: 95 stays instead of 30,
  // but the title is taken over.
  EXPECT_EQ(f.app.media.media->position, 95.0);
  EXPECT_EQ(f.app.media.media->title, "Song");
  EXPECT_FALSE(f.app.media.in_flight);

  // A seek ends the hold, so the next reply's position, 30, wins even though the seek asked for
  // 95.
  run_media_command(f.app, "seek", 95, f.clock.now());
  f.apply(JobMsg::Media{f.origin(), reply});
  EXPECT_EQ(f.app.media.media->position, 30.0) << "after the release it follows the computer";
}

TEST(MediaState, WhoPollsAndWhoFetchesCovers) {
  struct Case {
    MediaShown shown;
    MediaConsumers want;
  };
  // In these rows covers are never wanted without polling, but polling can go without covers. That
  // happens when the last two flags are both set; with just the first of them nothing polls.
  const std::vector<Case> cases = {
      {{Page::Media}, {true, true}},
      {{Page::Clock, true}, {true, true}},
      {{Page::Clock, false}, {false, false}},
      {{Page::Home, true, true}, {true, true}},
      {{Page::Home, false, false, true, true}, {true, false}},
      {{Page::Home, false, false, true, false}, {false, false}},
      {{Page::Clock, false, false, true, true}, {true, false}},
  };
  for (const Case& c : cases) {
    const MediaConsumers got = media_consumers(c.shown);
    EXPECT_EQ(got.poll, c.want.poll) << static_cast<int>(c.shown.page);
    EXPECT_EQ(got.art, c.want.art) << static_cast<int>(c.shown.page);
  }
}

// Holds an app on the media page with a media state present, so covers are wanted and each test
// only varies the art id.
class MediaCovers : public ::testing::Test {
 protected:
  void SetUp() override {
    f.app.nav.page = Page::Media;
    f.app.media.media = MediaState{};
  }
  void show(const std::string& art_id) {
    f.app.media.media->art_id = art_id;
    // The address contains spaces and an ampersand, so a test can see that it reaches the job
    // unchanged.
    f.app.media.media->art_url = "file:///covers/" + art_id + " & more.jpg";
    update_media_art(f.app);
  }
  // Delivers a finished cover job and then runs the update, so the checks that follow see the
  // outcome of both steps.
  void arrive(const std::string& art_id, Result<std::string> bytes) {
    f.apply(JobMsg::MediaArt{f.origin(), art_id, std::move(bytes)});
    update_media_art(f.app);
  }
  AppFixture f;
};

TEST_F(MediaCovers, OncePerArtIdAndFailuresAreNotRetried) {
  show("A");
  // A second update with the same id must not start a second job.
  update_media_art(f.app);
  EXPECT_EQ(f.jobs->art_ids, std::vector<std::string>{"A"});
  EXPECT_EQ(f.jobs->art_urls.front(), "file:///covers/A & more.jpg");
  arrive("A", err("gone (HTTP 404)"));
  EXPECT_EQ(f.app.media.art_error, "gone (HTTP 404)");
  update_media_art(f.app);
  EXPECT_EQ(f.jobs->art_ids.size(), 1u) << "a failed cover stays failed while current";

  // An empty id does not erase the memory of "A", so its return starts nothing. Only a different
  // id does: after "B", "A" is fetched once more.
  show("");
  show("A");
  EXPECT_EQ(f.jobs->art_ids.size(), 1u) << "gone and back without another one: not again";
  show("B");
  show("A");
  EXPECT_EQ(f.jobs->art_ids, (std::vector<std::string>{"A", "B", "A"}));
}

TEST_F(MediaCovers, DecodedOnTheUiThreadFittedAndNamed) {
  struct Case {
    std::string bytes;
    std::uint32_t w, h;
  };
  // The large picture is scaled by 0.3 to 900 by 450, keeping its shape; the one of 800 by 600
  // already fits and is not enlarged.
  for (const Case& c : {Case{test::sample_jpeg(3000, 1500), 900, 450}, Case{test::sample_png(800, 600), 800, 600}}) {
    f.uploads.clear();
    // The ids "900" and "800" differ, so the second cover is not taken for the one already
    // fetched.
    const std::string id = std::to_string(c.w);
    show(id);
    arrive(id, c.bytes);
    ASSERT_EQ(f.uploads.size(), 1u);
    EXPECT_EQ(f.uploads[0].width, c.w);
    EXPECT_EQ(f.uploads[0].height, c.h);
    EXPECT_EQ(f.app.media.art_texture_name, "media-art-" + id);
    EXPECT_TRUE(f.app.media.art_error.empty());
  }
}

TEST_F(MediaCovers, LateAndBrokenCovers) {
  show("A");
  show("B");
  arrive("A", test::sample_png(10, 10));
  EXPECT_TRUE(f.uploads.empty()) << "a cover of an id no longer current is dropped";
  EXPECT_FALSE(f.app.media.art_texture);

  // This cover belongs to the current id, so it may not be dropped in silence like the late one:
  // nothing is uploaded, and the reason must reach art_error.
  arrive("B", test::png_header_only(20000, 20000));
  EXPECT_TRUE(f.uploads.empty());
  EXPECT_TRUE(f.app.media.art_error.starts_with("обложка: ")) << f.app.media.art_error;
}

TEST(MediaPolls, NoCoverWhileOnlyTheVisualizerWatches) {
  AppFixture f;
  f.app.nav.page = Page::Home;
  f.app.config.viz.enabled = true;
  f.app.config.viz.media = true;
  MediaState s;
  // Without an id there would be no cover to ask for, and a count of zero would prove nothing.
  s.art_id = "A";
  f.app.media.media = s;
  f.tick();
  EXPECT_EQ(f.jobs->count("media"), 1);
  EXPECT_EQ(f.jobs->count("media_art"), 0);
}

TEST(MediaTexts, TimesRangesTitlesAndOutput) {
  // Seconds are rounded before being split: 59.6 becomes 60 and carries into "1:00", while 3599.4
  // becomes 3599 and stays below the hour as "59:59". Negative times read as zero.
  for (const auto& [secs, text] : std::vector<std::pair<double, std::string>>{
           {3725, "1:02:05"}, {59.6, "1:00"}, {65, "1:05"}, {0, "0:00"}, {-4, "0:00"}, {3599.4, "59:59"}}) {
    EXPECT_EQ(media_time_text(secs), text) << secs;
  }
  struct Range {
    double length, max, step;
  };
  // An unknown length of 0 still gives a range up to 1, so the slider is never empty. The step
  // grows with the length: 0.01 at 2.5 s, 0.1 from 3 s, and 1 from 20 s.
  for (const Range& r : {Range{0, 1, 0.01}, Range{1, 1, 0.01}, Range{2.5, 2.5, 0.01}, Range{3, 3, 0.1},
                         Range{19.9, 19.9, 0.1}, Range{20, 20, 1}, Range{245, 245, 1}}) {
    EXPECT_EQ(progress_range(r.length).max, r.max) << r.length;
    EXPECT_EQ(progress_range(r.length).step, r.step) << r.length;
  }
  MediaState s;
  s.title = "  ";
  // A title of blanks counts as none; the text then depends on whether a player is available.
  EXPECT_EQ(media_title_text(UiLang::English, s), "start something on the PC");
  s.available = true;
  EXPECT_EQ(media_title_text(UiLang::English, s), "nothing playing");
  s.title = "Track";
  EXPECT_EQ(media_title_text(UiLang::English, s), "Track");
  EXPECT_EQ(sink_line(""), "default output");
  EXPECT_EQ(sink_line("alsa_output.pci"), "alsa_output.pci");
}

TEST(MediaVolume, AFailedReadIsNoReading) {
  AppFixture f;
  f.apply(JobMsg::PcVolume{f.origin(), 40});
  const Instant at = f.clock.now();
  f.clock.advance(2s);
  // A failed read keeps the old volume and also its time, so the reading's age still counts from
  // the last success.
  f.apply(JobMsg::PcVolume{f.origin(), std::nullopt});
  EXPECT_EQ(f.app.media.pc_volume, 40);
  EXPECT_EQ(f.app.media.pc_volume_at, at);
}

}  // namespace
}  // namespace vtl

namespace vtl {
namespace {

TEST(MediaCoverJob, TheAddressTravelsEncodedAndTheBytesComeBack) {
  FakeDaemon daemon;
  const std::string cover = test::sample_jpeg(40, 30);
  daemon.reply("GET", "/api/v1/media/art", {200, cover, "image/jpeg"});
  HostConfig host = test::test_host("pc1");
  host.url = daemon.base();
  auto [tx, rx] = make_channel<JobMsg>();
  // Real jobs on threads, whose results come back through the channel rather than from a recorder.
  auto jobs = make_thread_jobs(tx);
  const std::string url = "file:///home/me/Music/Cover Art & Co/front.jpg";
  ASSERT_TRUE(jobs->media_art(host, JobOrigin{"pc1", 0, 0}, url, "art-7"));
  std::optional<JobMsg> msg;
  // Waits up to 1000 times 10 ms, about ten seconds, and stops at the first message; the assertion
  // after it catches the timeout.
  for (int i = 0; i < 1000 && !(msg = rx.try_recv()); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(msg);
  auto& art = std::get<JobMsg::MediaArt>(msg->value);
  EXPECT_EQ(art.art_id, "art-7");
  ASSERT_TRUE(art.bytes);
  // Compared inside EXPECT_TRUE so that a mismatch does not print the picture's raw bytes.
  EXPECT_TRUE(*art.bytes == cover);
  const auto req = daemon.last("GET", "/api/v1/media/art");
  ASSERT_TRUE(req);
  // The decoded parameter must equal the whole address. An unencoded "&" would have ended it after
  // "Cover Art ".
  EXPECT_EQ(req->params.at("url"), url);
  EXPECT_EQ(req->query.find(' '), std::string::npos) << req->query;
}

}  // namespace
}  // namespace vtl
