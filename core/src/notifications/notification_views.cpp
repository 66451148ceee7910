#include "notifications/notification_views.hpp"

namespace vtl {

MirrorState mirror_state(const NotificationStatus& s) {
  if (s.listening) return MirrorState::Listening;
  return s.enabled ? MirrorState::NoDaemon : MirrorState::Disabled;
}

NotificationToolbar notification_toolbar(std::size_t live, std::size_t history, std::uint32_t unread,
                                          const std::optional<DaemonStatus>& status) {
  NotificationToolbar t;
  t.live_count = live;
  t.history_count = history;
  t.read_all = unread != 0;
  t.clear = history != 0;
  if (status) t.mirror = mirror_state(status->notifications);
  return t;
}

std::vector<NotificationGroup> notification_page_groups(const std::vector<Notification>& live,
                                                        const std::vector<Notification>& history, bool history_tab,
                                                        std::string_view query) {
  if (history_tab) return group_screenshot_notices(filter_notification_history(history, query));
  // The live list is sorted by id, newest last.
  std::vector<const Notification*> newest_first;
  newest_first.reserve(live.size());
  for (auto it = live.rbegin(); it != live.rend(); ++it) newest_first.push_back(&*it);
  return group_screenshot_notices(newest_first);
}

CardReadLook card_read_look(bool history_tab, bool read) {
  if (history_tab) return {false, 1.0f};
  return read ? CardReadLook{false, 0.6f} : CardReadLook{true, 1.0f};
}

QuickCaption quick_caption(std::size_t live, std::uint32_t unread) {
  if (live == 0) return QuickCaption::NoNotifications;
  return unread == 0 ? QuickCaption::AllRead : QuickCaption::Unread;
}

std::vector<const Notification*> quick_rows(const std::vector<Notification>& live, const std::set<std::uint64_t>& read,
                                            std::size_t max) {
  std::vector<const Notification*> rows;
  for (auto it = live.rbegin(); it != live.rend() && rows.size() < max; ++it)
    if (!read.count(it->id)) rows.push_back(&*it);
  return rows;
}

}  // namespace vtl
