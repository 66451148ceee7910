// The history tab with a long history in the whole app headless: only the
// cards in view are laid out and their pictures decoded, the list keeps its
// places while it scrolls, and once the pictures in view are drawn the page
// asks for no more frames.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "notifications/notification_cards.hpp"
#include "notifications/notifications.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_frames.hpp"
#include "support/notification_samples.hpp"

namespace vtl {
namespace {

std::optional<ImRect> card_of(std::uint64_t id) { return control_rect(test::notification_sample_summary(id)); }

// Ids of the cards the latest frame drew.
std::set<std::uint64_t> drawn_cards(std::size_t count) {
  std::set<std::uint64_t> ids;
  for (std::uint64_t id = 1; id <= count; ++id)
    if (card_of(id)) ids.insert(id);
  return ids;
}

std::set<std::uint64_t> pictured(const DeckApp& app) {
  std::set<std::uint64_t> ids;
  for (const auto& [id, art] : app.notes.art) ids.insert(id);
  return ids;
}

TEST(NotificationHistoryFrames, OnlyCardsInViewAreDecodedThenThePageRests) {
  constexpr std::size_t kCount = 1000;
  test::DeckFrames d;
  d.f.app.notes.show_history = true;
  d.show(Page::Notifications);
  ASSERT_EQ(d.f.jobs->count("notification_log"), 1);
  d.f.apply(JobMsg::NotificationLog{d.f.origin(), test::sample_notification_history(kCount)});
  const auto settled = [&] { return d.next_ms != 0 && !d.f.uploads.empty(); };
  ASSERT_TRUE(d.frames_until(settled, 60));
  const std::set<std::uint64_t> shown = drawn_cards(kCount);
  ASSERT_FALSE(shown.empty());
  EXPECT_LT(shown.size(), 30u);
  EXPECT_EQ(pictured(d.f.app), shown) << "the pictures of the cards in view, no others";
  EXPECT_EQ(d.f.uploads.size(), shown.size());

  // Idle: no frame is asked for, nothing decoded again, also across polls
  // with nothing new.
  for (int i = 0; i < 3; ++i) {
    d.f.apply(JobMsg::Notifications{d.f.origin(), std::vector<Notification>{}});
    d.frame();
    EXPECT_NE(d.next_ms, 0);
  }
  EXPECT_EQ(d.f.uploads.size(), shown.size());
  EXPECT_TRUE(d.f.released.empty());

  // Scrolled down a little: the cards still in view moved by the scroll
  // (within the pixel the toolkit rounds a scrolled position to), and the
  // ones that came into view are decoded.
  const ImRect first = *card_of(*shown.begin());
  std::map<std::uint64_t, float> before;
  for (std::uint64_t id : shown) before[id] = card_of(id)->Min.y;
  const float top = d.f.app.motion.page_scroll_y;
  std::vector<SDL_Event> wheel(2);
  wheel[0].type = SDL_MOUSEMOTION;
  wheel[0].motion.x = 640;
  wheel[0].motion.y = 400;
  wheel[1].type = SDL_MOUSEWHEEL;
  wheel[1].wheel.y = -2;
  wheel[1].wheel.preciseY = -2;
  d.send(wheel);
  ASSERT_TRUE(d.frames_until([&] { return d.f.app.motion.page_scroll_y > top && d.next_ms != 0; }, 60));
  d.frame();
  const float moved = d.f.app.motion.page_scroll_y - top;
  const std::set<std::uint64_t> later = drawn_cards(kCount);
  EXPECT_NE(later, shown);
  for (std::uint64_t id : later) {
    EXPECT_TRUE(d.f.app.notes.art.count(id)) << id;
    if (before.count(id)) {
      EXPECT_NEAR(card_of(id)->Min.y, before[id] - moved, 1.0f) << id;
    }
  }

  // At the end of the list: the last card sits where the heights of all
  // before it put it.
  wheel[1].wheel.y = -100000;
  wheel[1].wheel.preciseY = -100000;
  d.send(wheel);
  ASSERT_TRUE(d.frames_until([&] { return card_of(kCount) && d.next_ms != 0; }, 60));
  d.frame();
  const float width = first.GetWidth();
  const std::vector<Notification> log = test::sample_notification_history(kCount);
  float expected = first.Min.y + top;
  for (std::size_t i = *shown.begin() - 1; i + 1 < kCount; ++i) expected += notification_card_height(log[i], width) + 4;
  EXPECT_NEAR(card_of(kCount)->Min.y + d.f.app.motion.page_scroll_y, expected, 1.0f);
}

}  // namespace
}  // namespace vtl
