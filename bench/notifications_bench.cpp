// The notifications page: one headless frame with 80 live cards whose
// pictures are cached (target under 1 ms CPU); a frame of the history tab
// with 10, 200 and 1,000 notifications with pictures, once the pictures in
// view are drawn (target: 1,000 costs at most 1.5 × what 10 cost); a poll
// with nothing new over a history of 1,000 (nothing is decoded again after
// it); and the decoding and fitting of one 1024 × 1024 PNG to 192 px, which
// bounds the two decodes a frame may spend on pictures.
#include <benchmark/benchmark.h>

#include "notifications/notification_rules.hpp"
#include "notifications/notifications.hpp"
#include "notifications/notifications_page.hpp"
#include "page_stage.hpp"
#include "support/notification_samples.hpp"
#include "support/picture_samples.hpp"

namespace {

using namespace vtl;

void BM_NotificationsPageFrame80Cards(benchmark::State& state) {
  static bench::PageStage s;
  NotificationState& n = s.app->notes;
  n.live.clear();
  for (std::uint64_t id = 1; id <= 80; ++id) {
    Notification note;
    note.id = id;
    note.app = id % 3 ? "Telegram Desktop" : "Steam";
    note.summary = "message number " + std::to_string(id) + " with a summary long enough to matter";
    note.body = "and a body that wraps onto a second line when the card is narrow enough to need it, as bodies do";
    note.image = "cached";
    note.urgency = static_cast<std::uint8_t>(id % 3);
    n.live.push_back(note);
    n.art[id].texture = 5;  // as if decoded earlier
  }
  n.log = n.live;
  count_unread_notifications(*s.app);
  s.app->nav.page = Page::Notifications;
  s.frame(notifications_page);
  s.frame(notifications_page);
  for (auto _ : state) s.frame(notifications_page);
}
BENCHMARK(BM_NotificationsPageFrame80Cards)->Unit(benchmark::kMicrosecond);

// A stage on the history tab whose textures are counted, not made.
struct HistoryStage {
  bench::PageStage s;
  std::size_t uploads = 0;
  explicit HistoryStage(std::size_t count) {
    s.app->services.upload_texture = [this](const RgbaImage&, std::uint64_t) { return std::uint64_t{++uploads}; };
    s.app->services.release_texture = [](std::uint64_t) {};
    NotificationState& n = s.app->notes;
    n.log = test::sample_notification_history(count);
    n.log_loaded = true;
    n.show_history = true;
    s.app->nav.page = Page::Notifications;
    // The pictures in view, two a frame.
    for (int i = 0; i < 30; ++i) s.frame(notifications_page);
  }
};

void BM_NotificationsHistoryFrame(benchmark::State& state) {
  HistoryStage h(static_cast<std::size_t>(state.range(0)));
  const std::size_t decoded = h.uploads;
  for (auto _ : state) h.s.frame(notifications_page);
  if (h.uploads != decoded) state.SkipWithError("decoded again while idle");
  state.counters["decoded"] = static_cast<double>(decoded);
}
BENCHMARK(BM_NotificationsHistoryFrame)->Arg(10)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_NotificationsEmptyPollOverHistory1000(benchmark::State& state) {
  HistoryStage h(1000);
  const std::size_t decoded = h.uploads;
  for (auto _ : state) {
    JobMsg::Notifications poll{current_origin(*h.s.app), std::vector<Notification>{}};
    apply_notifications_msg(*h.s.app, poll, Instant{});
    h.s.frame(notifications_page);
  }
  if (h.uploads != decoded) state.SkipWithError("a poll with nothing new made pictures decode again");
}
BENCHMARK(BM_NotificationsEmptyPollOverHistory1000)->Unit(benchmark::kMicrosecond);

void BM_NotificationPicture1024Png(benchmark::State& state) {
  const std::string base64 = test::base64(test::sample_png(1024, 1024));
  for (auto _ : state) {
    auto picture = notification_picture(base64);
    if (!picture || picture->width != 192) state.SkipWithError("not fitted");
    benchmark::DoNotOptimize(picture);
  }
}
BENCHMARK(BM_NotificationPicture1024Png)->Unit(benchmark::kMillisecond);

}  // namespace
