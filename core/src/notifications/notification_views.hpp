#pragma once
// What the notifications page, the control centre's rows and the home strip
// show, decided without a window.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "api/records.hpp"
#include "notifications/notification_rules.hpp"

namespace vtl {

// The daemon's own view of mirroring, from its status reply.
enum class MirrorState { Listening, NoDaemon, Disabled };
MirrorState mirror_state(const NotificationStatus& s);

// The toolbar of the notifications page.
struct NotificationToolbar {
  std::size_t live_count = 0;
  std::size_t history_count = 0;
  bool read_all = false;  // only while something is unread
  bool clear = false;     // only while the history holds something
  std::optional<MirrorState> mirror;  // only once a status is known
};
NotificationToolbar notification_toolbar(std::size_t live, std::size_t history, std::uint32_t unread,
                                          const std::optional<DaemonStatus>& status);

// The cards of the shown tab: the live list newest first, or the history in
// stored order through the search; screenshot notices merged either way.
// The groups point into `live` or `history`.
std::vector<NotificationGroup> notification_page_groups(const std::vector<Notification>& live,
                                                        const std::vector<Notification>& history, bool history_tab,
                                                        std::string_view query);

// Unread dot and opacity of a card: read live cards are dimmed to 60 % and
// lose their dot; the history shows every card plainly.
struct CardReadLook {
  bool dot = false;
  float opacity = 1;
};
CardReadLook card_read_look(bool history_tab, bool read);

// The control centre's caption above its rows.
enum class QuickCaption { NoNotifications, AllRead, Unread };
QuickCaption quick_caption(std::size_t live, std::uint32_t unread);
// Its rows: the newest unread live notifications, at most `max`.
std::vector<const Notification*> quick_rows(const std::vector<Notification>& live, const std::set<std::uint64_t>& read,
                                            std::size_t max);

}  // namespace vtl
