// What the notifications page, the control centre and the toolbar decide to
// show, without a window.
#include <gtest/gtest.h>

#include "notifications/notification_views.hpp"

namespace vtl {
namespace {

// Builds a notice with just the fields the views read. An empty summary becomes "s" plus the id,
// such as "s3", so that notices with different ids also differ in text unless a test gives them
// the same summary.
Notification note(std::uint64_t id, std::string app = "mail", std::string summary = {}, std::string body = {}) {
  Notification n;
  n.id = id;
  n.app = std::move(app);
  n.summary = summary.empty() ? "s" + std::to_string(id) : std::move(summary);
  n.body = std::move(body);
  return n;
}

// Reduces groups to the ids of the notices they show, in order, so a test can compare a whole page
// at once.
std::vector<std::uint64_t> group_ids(const std::vector<NotificationGroup>& groups) {
  std::vector<std::uint64_t> out;
  for (const auto& g : groups) out.push_back(g.note->id);
  return out;
}

TEST(NotificationToolbar, ButtonsFollowUnreadAndHistoryAndTheChipTheStatus) {
  struct Row {
    std::size_t live, history;
    std::uint32_t unread;
    std::optional<std::pair<bool, bool>> status;  // listening, enabled
    bool read_all, clear;
    std::optional<MirrorState> mirror;
  };
  const Row rows[] = {
      {0, 0, 0, std::nullopt, false, false, std::nullopt},
      {3, 0, 2, std::pair{true, false}, true, false, MirrorState::Listening},
      {3, 5, 0, std::pair{false, true}, false, true, MirrorState::NoDaemon},
      {0, 5, 0, std::pair{false, false}, false, true, MirrorState::Disabled},
  };
  // Read-all follows the unread count and not the live one: three live notices with none unread
  // leave it off. Clear depends on the history alone. A listening mirror reports Listening even
  // with enabled false; enabled matters once it is not listening.
  for (const Row& r : rows) {
    // Stays empty for a row without a status, and the toolbar must then report no mirror state at
    // all.
    std::optional<DaemonStatus> status;
    if (r.status) {
      status.emplace();
      status->notifications.listening = r.status->first;
      status->notifications.enabled = r.status->second;
    }
    const NotificationToolbar t = notification_toolbar(r.live, r.history, r.unread, status);
    EXPECT_EQ(t.live_count, r.live);
    EXPECT_EQ(t.history_count, r.history);
    EXPECT_EQ(t.read_all, r.read_all) << r.unread;
    EXPECT_EQ(t.clear, r.clear) << r.history;
    EXPECT_EQ(t.mirror, r.mirror);
  }
}

TEST(NotificationPageGroups, LiveNewestFirstHistoryInStoredOrderThroughTheSearch) {
  const std::vector<Notification> live = {note(1), note(2), note(3)};
  // Live notices arrive oldest first and are turned round for the page.
  EXPECT_EQ(group_ids(notification_page_groups(live, {}, false, "")), (std::vector<std::uint64_t>{3, 2, 1}));

  const std::vector<Notification> history = {note(9, "Mail", "Invoice"), note(4, "chat", "hi"),
                                             note(6, "Build", "done", "MAIL server up")};
  // History is not sorted by id: 9, 4, 6 is simply the stored order.
  EXPECT_EQ(group_ids(notification_page_groups(live, history, true, "")), (std::vector<std::uint64_t>{9, 4, 6}));
  EXPECT_EQ(group_ids(notification_page_groups(live, history, true, "  MAIL ")), (std::vector<std::uint64_t>{9, 6}))
      << "trimmed and lowercased, app or body";
  EXPECT_TRUE(notification_page_groups(live, history, true, "nothing").empty());
  // With the history flag off, an empty live list gives an empty page and does not fall back to
  // the stored entries.
  EXPECT_TRUE(notification_page_groups({}, history, false, "").empty());
}

TEST(NotificationPageGroups, NeighbouringScreenshotNoticesMergeNewestFirst) {
  auto shot = [](std::uint64_t id) { return note(id, "Spectacle", "Screenshot saved"); };
  // The ordinary notice in the middle keeps the two equal screenshots from being neighbours.
  const std::vector<Notification> shots = {shot(1), shot(2), shot(3)}, mixed = {shot(1), note(2), shot(3)};
  const auto merged = notification_page_groups(shots, {}, false, "");
  ASSERT_EQ(merged.size(), 1u);
  // The newest is the last element of the input, because the page walks live notices backwards.
  // The pointer leads into shots itself.
  EXPECT_EQ(merged[0].note, &shots[2]) << "the group shows its newest notice";
  EXPECT_EQ(merged[0].count, 3u);
  const auto split = notification_page_groups(mixed, {}, false, "");
  EXPECT_EQ(split.size(), 3u);
}

TEST(NotificationCardLook, ReadLiveCardsDimmedWithoutADotHistoryPlain) {
  struct Row {
    bool history, read, dot;
    float opacity;
  };
  // The read flag counts for live cards alone; a history card looks the same with it on or off.
  for (const Row& r : {Row{false, false, true, 1.0f}, Row{false, true, false, 0.6f}, Row{true, false, false, 1.0f},
                       Row{true, true, false, 1.0f}}) {
    const CardReadLook look = card_read_look(r.history, r.read);
    EXPECT_EQ(look.dot, r.dot) << r.history << r.read;
    EXPECT_FLOAT_EQ(look.opacity, r.opacity) << r.history << r.read;
  }
}

TEST(QuickRows, NewestUnreadAtMostTheLimitAndTheCaption) {
  std::vector<Notification> live;
  for (std::uint64_t id = 1; id <= 7; ++id) live.push_back(note(id));
  std::vector<std::uint64_t> got;
  // The limit applies after read ids are skipped: 6 drops out and 3 moves up, so there are still
  // four rows.
  for (const Notification* n : quick_rows(live, {6}, 4)) got.push_back(n->id);
  EXPECT_EQ(got, (std::vector<std::uint64_t>{7, 5, 4, 3})) << "read ids are skipped";
  EXPECT_TRUE(quick_rows(live, {1, 2, 3, 4, 5, 6, 7}, 4).empty());

  // The first number is the total and the second the unread ones, which is how an empty list is
  // told apart from one that is all read.
  EXPECT_EQ(quick_caption(0, 0), QuickCaption::NoNotifications);
  EXPECT_EQ(quick_caption(7, 0), QuickCaption::AllRead);
  EXPECT_EQ(quick_caption(7, 7), QuickCaption::Unread);
}

}  // namespace
}  // namespace vtl
