// The notifications page: one headless frame with 80 live cards whose
// pictures are cached (target under 1 ms CPU), and the decoding and fitting
// of one 1024 × 1024 PNG to 192 px, which bounds the two decodes a frame may
// spend on pictures.
#include <benchmark/benchmark.h>

#include "notifications/notification_rules.hpp"
#include "notifications/notifications.hpp"
#include "notifications/notifications_page.hpp"
#include "page_stage.hpp"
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
    n.art[id] = 5;  // a texture, as if decoded earlier
  }
  n.log = n.live;
  count_unread_notifications(*s.app);
  s.app->nav.page = Page::Notifications;
  s.frame(notifications_page);
  s.frame(notifications_page);
  for (auto _ : state) s.frame(notifications_page);
}
BENCHMARK(BM_NotificationsPageFrame80Cards)->Unit(benchmark::kMicrosecond);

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
