// The notification operations of the deck: toolbar actions, open and
// dismiss with and without a computer, the history cap and the picture cache.
#include <gtest/gtest.h>

#include <functional>

#include "api/daemon_client.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/fake_daemon.hpp"
#include "support/picture_samples.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;
using test::base64;

// Checks the notification operations on the app state without drawing anything. Polls and log
// answers go in through apply, operations change the lists at once and launch jobs, and the
// fixture records those jobs instead of running them. The daemon test takes the recorded job
// bodies and runs them by hand against a fake server. The picture tests pass frame numbers
// themselves, which lets them step through the decode limit per frame and the order in which
// textures are released.
Notification note(std::uint64_t id, std::string image = {}) {
  Notification n;
  n.id = id;
  n.app = "mail";
  n.summary = "s" + std::to_string(id);
  n.image = std::move(image);
  return n;
}

// Three live (1, 2, 3; 2 read), a history of 0..3 and a popup for 3.
void seed(AppFixture& f) {
  // One poll fills the live list and the history and raises a popup for each of the three.
  f.apply(JobMsg::Notifications{f.origin(), std::vector<Notification>{note(1), note(2), note(3)}});
  // Goes in front because the history is kept in ascending id order. Id 0 is in the history only,
  // which lets a row tell the two lists apart.
  f.app.notes.log.insert(f.app.notes.log.begin(), note(0));
  f.app.notes.read_ids.insert(2);
  // With 2 read, the count is 2 (ids 1 and 3); the rows below start from that.
  count_unread_notifications(f.app);
  f.jobs->launched.clear();
  f.app.toast.reset();
}

std::vector<std::uint64_t> ids(const std::vector<Notification>& list) {
  std::vector<std::uint64_t> out;
  for (const auto& n : list) out.push_back(n.id);
  return out;
}

TEST(NotificationOps, WithAndWithoutAComputer) {
  // One operation with its expected outcome. `jobs` is the exact list of launched kinds in order,
  // so an unexpected extra job fails too; an empty `toast` means that none is shown.
  struct Row {
    const char* name;
    bool computer;
    std::function<void(AppFixture&)> op;
    std::function<void(AppFixture&)> check;
    std::vector<std::string> jobs;
    std::string toast;
  };
  const Row rows[] = {
      {"dismiss", true, [](AppFixture& f) { dismiss_notification(f.app, 3, f.clock.now()); },
       [](AppFixture& f) {
         EXPECT_EQ(ids(f.app.notes.live), (std::vector<std::uint64_t>{1, 2}));
         EXPECT_EQ(ids(f.app.notes.log), (std::vector<std::uint64_t>{0, 1, 2}));
         EXPECT_TRUE(f.app.notes.popups.size() == 2);
         // Of the remaining 1 and 2 only 1 is unread.
         EXPECT_EQ(f.app.notes.unread_count, 1u);
         EXPECT_EQ(f.jobs->last("dismiss").after_id, 3u);
       },
       {"dismiss"}, ""},
      {"dismiss of an unknown id still asks", true, [](AppFixture& f) { dismiss_notification(f.app, 99, f.clock.now()); },
       [](AppFixture& f) { EXPECT_EQ(f.app.notes.live.size(), 3u); }, {"dismiss"}, ""},
      {"dismiss offline", false, [](AppFixture& f) { dismiss_notification(f.app, 1, f.clock.now()); },
       [](AppFixture& f) { EXPECT_EQ(ids(f.app.notes.live), (std::vector<std::uint64_t>{2, 3})); }, {}, ""},
      {"open", true, [](AppFixture& f) { open_notification_on_computer(f.app, 3, f.clock.now()); },
       [](AppFixture& f) {
         EXPECT_TRUE(f.app.notes.read_ids.count(3));
         // Opening marks 3 as read, which takes the count from 2 to 1.
         EXPECT_EQ(f.app.notes.unread_count, 1u);
         EXPECT_EQ(f.app.notes.popups.size(), 2u);
         EXPECT_EQ(f.app.notes.live.size(), 3u) << "stays until the computer answers";
       },
       {"activate"}, ""},
      {"open offline", false, [](AppFixture& f) { open_notification_on_computer(f.app, 3, f.clock.now()); },
       [](AppFixture& f) {
         EXPECT_EQ(f.app.notes.popups.size(), 2u) << "the popup goes first";
         // Without a computer nothing was opened, so only the popup goes and the count keeps its
         // 2.
         EXPECT_FALSE(f.app.notes.read_ids.count(3)) << "stays unread";
         EXPECT_EQ(f.app.notes.unread_count, 2u);
       },
       {}, "no active computer"},
      {"read all", true, [](AppFixture& f) { mark_all_notifications_read(f.app, f.clock.now()); },
       [](AppFixture& f) {
         EXPECT_EQ(f.app.notes.unread_count, 0u);
         EXPECT_TRUE(f.app.notes.read_ids.count(0)) << "history ids too";
         EXPECT_TRUE(f.app.notes.popups.empty());
       },
       {}, "all notifications read"},
      {"clear", true, [](AppFixture& f) { clear_notifications(f.app); },
       [](AppFixture& f) {
         EXPECT_TRUE(f.app.notes.live.empty());
         EXPECT_TRUE(f.app.notes.log.empty());
         EXPECT_TRUE(f.app.notes.read_ids.empty());
         // The id that polls continue from starts over together with the emptied lists.
         EXPECT_EQ(f.app.notes.after_id, 0u);
         EXPECT_EQ(f.app.notes.unread_count, 0u);
         EXPECT_EQ(f.app.notes.popups.size(), 3u) << "popups stay";
       },
       {"notifications_clear"}, ""},
      {"clear offline", false, [](AppFixture& f) { clear_notifications(f.app); },
       [](AppFixture& f) { EXPECT_TRUE(f.app.notes.live.empty()); }, {}, ""},
      {"test", true, [](AppFixture& f) { send_test_notification(f.app); },
       [](AppFixture& f) { EXPECT_EQ(f.app.notes.live.size(), 3u); }, {"notifications_test"}, ""},
      {"test offline", false, [](AppFixture& f) { send_test_notification(f.app); }, [](AppFixture&) {}, {}, ""},
      {"refresh on the live tab", true, [](AppFixture& f) { refresh_notifications(f.app, f.clock.now()); },
       [](AppFixture& f) { EXPECT_FALSE(f.app.notes.log_loaded); }, {}, ""},
      {"refresh on the history tab", true,
       [](AppFixture& f) {
         f.app.notes.show_history = true;
         refresh_notifications(f.app, f.clock.now());
       },
       [](AppFixture& f) { EXPECT_TRUE(f.app.notes.log_in_flight); }, {"notification_log"}, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    AppFixture f;
    f.app.lang = UiLang::English;
    seed(f);
    // Taken away only after seeding, so the offline rows work on the same lists as the others.
    if (!r.computer) f.app.config.active_host.reset();
    r.op(f);
    r.check(f);
    std::vector<std::string> kinds;
    for (const auto& j : f.jobs->launched) kinds.push_back(j.kind);
    EXPECT_EQ(kinds, r.jobs);
    EXPECT_EQ(f.app.toast ? f.app.toast->text : "", r.toast);
  }
}

TEST(NotificationOps, ReadAllWithNothingUnreadStillDropsPopups) {
  AppFixture f;
  seed(f);
  // Together with 2, read since seed(), this leaves nothing unread. The popups must go all the
  // same, but there is nothing to report in a toast.
  for (auto id : {1, 3}) f.app.notes.read_ids.insert(id);
  count_unread_notifications(f.app);
  mark_all_notifications_read(f.app, f.clock.now());
  EXPECT_TRUE(f.app.notes.popups.empty());
  EXPECT_FALSE(f.app.toast);
}

TEST(NotificationOps, RefreshPollsInTheNextFrameAndALogFetchRunsOnce) {
  AppFixture f;
  f.tick();
  ASSERT_EQ(f.jobs->count("notifications"), 1);
  // Answers the first poll. Otherwise the tick below might launch nothing merely because a poll is
  // still running, not because 100 ms is too soon for the next.
  f.apply(JobMsg::Notifications{f.origin(), std::vector<Notification>{}});
  f.clock.advance(100ms);
  f.tick();
  EXPECT_EQ(f.jobs->count("notifications"), 1);
  refresh_notifications(f.app, f.clock.now());
  f.tick();
  EXPECT_EQ(f.jobs->count("notifications"), 2);

  f.app.notes.log_error = "old";
  fetch_notification_log(f.app);
  // Ignored while the first fetch is in flight. Starting a fetch is also what clears the old error
  // text.
  fetch_notification_log(f.app);
  EXPECT_EQ(f.jobs->count("notification_log"), 1);
  EXPECT_TRUE(f.app.notes.log_error.empty());
}

TEST(NotificationOps, ToolbarRequestsAgainstTheDaemon) {
  test::FakeDaemon daemon;
  daemon.require_token("t-pc1");
  AppFixture f;
  f.app.lang = UiLang::English;
  f.app.config.hosts[0].url = daemon.base();
  seed(f);
  // These three calls only record jobs; no request reaches the daemon until a body is run with the
  // client below.
  fetch_notification_log(f.app);
  clear_notifications(f.app);
  send_test_notification(f.app);
  const DaemonClient client = new_daemon_client(daemon.base(), "t-pc1");
  auto log = f.jobs->body("notification_log")(client);
  ASSERT_TRUE(log && std::holds_alternative<JobMsg::NotificationLog>(log->value));
  EXPECT_TRUE(std::get<JobMsg::NotificationLog>(log->value).result.ok());
  auto cleared = f.jobs->body("notifications_clear")(client);
  ASSERT_TRUE(cleared && std::holds_alternative<JobMsg::TextResult>(cleared->value));
  EXPECT_EQ(std::get<JobMsg::TextResult>(cleared->value).result.value(), "cleared");
  for (const char* path : {"/api/v1/notifications/clear", "/api/v1/notifications/test"}) {
    // The clear body has already run above, so only the test request has to be sent here.
    if (std::string(path).ends_with("test")) f.jobs->body("notifications_test")(client);
    auto req = daemon.last("POST", path);
    ASSERT_TRUE(req) << path;
    EXPECT_EQ(req->body, "null") << path;
    EXPECT_EQ(req->header("authorization"), "Bearer t-pc1");
  }

  // A failed log fetch leaves its text for the history tab; the history stays.
  daemon.reply_json("GET", "/api/v1/notifications/log", R"({"error":"nope"})", 500);
  f.app.notes.log = {note(4)};
  // The answer of the first fetch was checked but never applied, so the flag is still set and
  // would make the next fetch do nothing.
  f.app.notes.log_in_flight = false;
  fetch_notification_log(f.app);
  auto failed = f.jobs->body("notification_log")(client);
  ASSERT_TRUE(failed);
  f.apply(std::move(*failed));
  EXPECT_FALSE(f.app.notes.log_error.empty());
  EXPECT_EQ(ids(f.app.notes.log), (std::vector<std::uint64_t>{4}));
  // A failure has to lower the flag as well, or the log could never be fetched again.
  EXPECT_FALSE(f.app.notes.log_in_flight);
}

TEST(NotificationOps, HistoryStopsAtAThousandDroppingTheLowestIds) {
  AppFixture f;
  std::vector<Notification> log;
  // 1100 entries are 100 too many, so ids 1 to 100 go and 101 becomes the first. Id 2000 then
  // makes 1001, and 101 goes in its turn.
  for (std::uint64_t id = 1; id <= 1100; ++id) log.push_back(note(id));
  f.apply(JobMsg::NotificationLog{f.origin(), log});
  ASSERT_EQ(f.app.notes.log.size(), 1000u);
  EXPECT_EQ(f.app.notes.log.front().id, 101u);
  f.apply(JobMsg::Notifications{f.origin(), std::vector<Notification>{note(2000)}});
  ASSERT_EQ(f.app.notes.log.size(), 1000u);
  EXPECT_EQ(f.app.notes.log.front().id, 102u);
  EXPECT_EQ(f.app.notes.log.back().id, 2000u);
}

TEST(NotificationArt, DecodesTwoPerFrameCachesFailuresAndReleasesOnPrune) {
  AppFixture f;
  const std::string png = base64(test::sample_png(512, 256));
  f.apply(JobMsg::Notifications{f.origin(), std::vector<Notification>{note(1, png), note(2, png), note(3, png),
                                                                         note(4, "@@not base64@@")}});
  // The last argument is the frame number. Frame 10 has room for two decodes, so 1 and 2 get their
  // textures and 3 has to ask again in frame 11.
  EXPECT_NE(notification_art_texture(f.app, 1, png, 10), 0u);
  EXPECT_NE(notification_art_texture(f.app, 2, png, 10), 0u);
  EXPECT_EQ(notification_art_texture(f.app, 3, png, 10), 0u) << "third decode waits for the next frame";
  // A postponed picture must leave no entry, since an entry without a texture counts as a failure
  // and is not tried again.
  EXPECT_FALSE(f.app.notes.art.count(3));
  ASSERT_EQ(f.uploads.size(), 2u);
  // The picture is scaled to a longer side of 192 with its shape kept: 512 x 256 becomes 192 x 96.
  EXPECT_EQ(f.uploads[0].width, 192u);
  EXPECT_EQ(f.uploads[0].height, 96u);
  EXPECT_NE(notification_art_texture(f.app, 3, png, 11), 0u);
  EXPECT_EQ(notification_art_texture(f.app, 4, "@@not base64@@", 11), 0u);
  EXPECT_EQ(notification_art_texture(f.app, 5, "", 11), 0u);
  EXPECT_FALSE(f.app.notes.art.count(5)) << "no picture, nothing cached";
  // Cached failures are not retried, not even in a fresh frame.
  EXPECT_EQ(notification_art_texture(f.app, 4, "@@not base64@@", 12), 0u);
  EXPECT_EQ(f.app.notes.art_decode_frame, 11) << "a cached entry uses no decode";
  const std::string huge = base64(test::png_header_only(60000, 60000));
  // Only a header that claims 60000 x 60000 pixels, which would take 14.4 GB at four bytes each.
  // It is turned down and cached as a failure with texture 0.
  EXPECT_EQ(notification_art_texture(f.app, 6, huge, 12), 0u);
  EXPECT_EQ(f.app.notes.art.at(6).texture, 0u);

  // The log drops 1 and 4: texture of 1 released; then clearing releases the rest.
  f.apply(JobMsg::NotificationLog{f.origin(), std::vector<Notification>{note(2), note(3)}});
  // Entries 4 and 6 hold no texture, so the one release is that of 1. Clearing adds 2 and 3, which
  // makes three.
  EXPECT_EQ(f.released.size(), 1u);
  // A fetched log trims the live list too: ids it does not contain are dropped there.
  EXPECT_EQ(ids(f.app.notes.live), (std::vector<std::uint64_t>{2, 3}));
  clear_notifications(f.app);
  EXPECT_EQ(f.released.size(), 3u);
  EXPECT_TRUE(f.app.notes.art.empty());
}

TEST(NotificationArt, PicturesStayWhileTheHistoryShowsThem) {
  AppFixture f;
  std::vector<Notification> many;
  for (std::uint64_t id = 1; id <= 80; ++id) many.push_back(note(id));
  f.apply(JobMsg::Notifications{f.origin(), many});
  // Made-up textures 51 and 52, set directly so that nothing has to be decoded and a release can
  // be told by its number.
  for (std::uint64_t id : {1, 2}) f.app.notes.art[id].texture = 50 + id;
  f.app.notes.read_ids.insert(1);
  // Id 1 leaves the live list but not the history.
  f.apply(JobMsg::Notifications{f.origin(), std::vector<Notification>{note(81)}});
  // The live list holds 80, so the arrival of 81 pushes out 1, the lowest id.
  EXPECT_EQ(f.app.notes.live.front().id, 2u);
  EXPECT_TRUE(f.released.empty());
  EXPECT_TRUE(f.app.notes.art.count(1));
  EXPECT_FALSE(f.app.notes.read_ids.count(1)) << "read marks follow the live list";
  for (int i = 0; i < 3; ++i) f.apply(JobMsg::Notifications{f.origin(), std::vector<Notification>{}});
  EXPECT_TRUE(f.released.empty()) << "a poll with nothing new keeps every picture";
  EXPECT_EQ(f.app.notes.art.size(), 2u);

  // Gone from both lists: released with the next poll.
  dismiss_notification(f.app, 1, f.clock.now());
  f.apply(JobMsg::Notifications{f.origin(), std::vector<Notification>{}});
  EXPECT_EQ(f.released, (std::vector<std::uint64_t>{51}));
  EXPECT_FALSE(f.app.notes.art.count(1));
  EXPECT_TRUE(f.app.notes.art.count(2));
}

TEST(NotificationArt, BoundedInBytesTheLeastRecentlyDrawnGoFirst) {
  AppFixture f;
  const std::string png = base64(test::sample_png(512, 256));
  // Bytes of one scaled picture at four per pixel: 73728.
  const std::size_t one = 192 * 96 * 4;
  std::vector<Notification> list;
  for (std::uint64_t id = 1; id <= 4; ++id) list.push_back(note(id, png));
  list.push_back(note(5, "@@"));
  f.apply(JobMsg::Notifications{f.origin(), list});
  NotificationState& n = f.app.notes;
  // Room for exactly three pictures, 221184 bytes.
  n.art_byte_limit = 3 * one;
  (void)notification_art_texture(f.app, 1, png, 1);
  (void)notification_art_texture(f.app, 2, png, 1);
  (void)notification_art_texture(f.app, 3, png, 2);
  (void)notification_art_texture(f.app, 1, png, 2);  // drawn again
  (void)notification_art_texture(f.app, 5, "@@", 2);
  // The failed decoding of 5 has an entry but adds no bytes.
  EXPECT_EQ(n.art_bytes, 3 * one);
  EXPECT_TRUE(f.released.empty()) << "at the limit, not past it";
  // A fourth picture passes the limit. Ids 1 and 3 were last drawn in frame 2 and id 2 in frame 1,
  // so 2 makes room.
  EXPECT_NE(notification_art_texture(f.app, 4, png, 3), 0u);
  EXPECT_EQ(f.released.size(), 1u);
  EXPECT_FALSE(n.art.count(2)) << "drawn longest ago";
  for (std::uint64_t id : {1, 3, 4, 5}) EXPECT_TRUE(n.art.count(id)) << id;
  EXPECT_EQ(n.art_bytes, 3 * one);

  // What the frame draws stays, even when that is past the limit; the failed
  // decoding holds nothing and is never retried.
  n.art_byte_limit = one / 2;
  EXPECT_NE(notification_art_texture(f.app, 2, png, 4), 0u);
  EXPECT_EQ(n.art.size(), 2u);
  EXPECT_TRUE(n.art.count(2));
  EXPECT_TRUE(n.art.count(5));
  EXPECT_EQ(n.art_bytes, one);
  // Ids 1 to 4 once each, and 2 a second time after it had been released.
  EXPECT_EQ(f.uploads.size(), 5u);
}

}  // namespace
}  // namespace vtl
