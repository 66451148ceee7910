/*
 * Applies the computer's answers to app.notes. A poll's result is merged into the live list, the
 * history and the popups; a fetched log replaces the history and cuts the live list down to it; an
 * activation takes the opened notification off the live list and the popups. Poll and log answers
 * must carry the current daemon_run before they may release their in-flight flag. Both then prune
 * the caches to what is still listed and recount the unread.
 */
#include "notifications/notifications.hpp"

#include <algorithm>

#include "app/deck_app.hpp"
#include "notifications/notification_rules.hpp"

namespace vtl {

namespace {

constexpr std::size_t kLiveNotifications = 80;
constexpr std::size_t kPopups = 3;

std::set<std::uint64_t> ids_of(const std::vector<Notification>& list) {
  std::set<std::uint64_t> ids;
  for (const auto& x : list) ids.insert(x.id);
  return ids;
}

// Pictures and card heights only of the notifications in `listed`, read
// marks only of those in `read_kept`.
void prune_to(DeckApp& app, const std::set<std::uint64_t>& listed, const std::set<std::uint64_t>& read_kept) {
  prune_notification_art(app, listed);
  std::erase_if(app.notes.card_heights, [&](const auto& entry) { return !listed.count(entry.first); });
  std::erase_if(app.notes.read_ids, [&](std::uint64_t id) { return !read_kept.count(id); });
}

void store_new_notifications(DeckApp& app, std::vector<Notification> received, Instant now) {
  NotificationState& n = app.notes;
  const bool page_shown = app.nav.page == Page::Notifications;
  bool any_new = false;
  for (auto& x : received) {
    const bool listed = std::any_of(n.live.begin(), n.live.end(), [&](const Notification& y) { return y.id == x.id; });
    if (listed) continue;
    any_new = true;
    // The next poll asks from this id, so it only ever rises here, in whatever order the batch
    // arrives.
    n.after_id = std::max(n.after_id, x.id);
    if (app.config.notify_popup && !page_shown) {
      // The oldest popup makes room: a batch of five leaves its last three.
      if (n.popups.size() >= kPopups) n.popups.erase(n.popups.begin());
      n.popups.push_back({x.app, x.summary, x.body, x.image, now, x.id, x.urgency});
    }
    n.log.push_back(x);
    // Moved only now, after the popup and the history have taken their copies.
    n.live.push_back(std::move(x));
  }
  std::stable_sort(n.live.begin(), n.live.end(),
                   [](const Notification& a, const Notification& b) { return a.id < b.id; });
  // Sorted by id just above, so the front is the oldest: of 85 the five lowest ids go.
  if (n.live.size() > kLiveNotifications) n.live.erase(n.live.begin(), n.live.end() - kLiveNotifications);
  cap_notification_history(n.log);
  // The history tab still shows what left the live list: its pictures stay.
  const std::set<std::uint64_t> live = ids_of(n.live);
  std::set<std::uint64_t> listed = ids_of(n.log);
  listed.insert(live.begin(), live.end());
  prune_to(app, listed, live);
  if (any_new && !page_shown) app.services.play_cue(app.config, SoundCue::Notify);
  count_unread_notifications(app);
}

}  // namespace

void apply_notifications_msg(DeckApp& app, JobMsg::Notifications& m, Instant now) {
  // Asked of the daemon before it restarted: the flag is already the next poll's.
  if (m.origin.seq != app.notes.daemon_run) return;
  // Released before the origin check, so an answer from a computer no longer active does not block
  // the next poll.
  app.notes.in_flight = false;
  if (!is_current_origin(app, m.origin) || !m.result) return;
  store_new_notifications(app, std::move(m.result).value(), now);
}

void apply_notifications_msg(DeckApp& app, JobMsg::NotificationLog& m, Instant /*now*/) {
  NotificationState& n = app.notes;
  if (m.origin.seq != n.daemon_run) return;
  n.log_in_flight = false;
  if (!is_current_origin(app, m.origin)) return;
  if (!m.result) {
    n.log_error = m.result.error();
    return;
  }
  n.log_loaded = true;
  n.log = std::move(m.result).value();
  cap_notification_history(n.log);
  const std::set<std::uint64_t> in_log = ids_of(n.log);
  // The log decides what still exists: after this the live list holds only ids of the capped
  // history, so one set serves for both pictures and read marks.
  std::erase_if(n.live, [&](const Notification& x) { return !in_log.count(x.id); });
  prune_to(app, in_log, in_log);
  count_unread_notifications(app);
}

void apply_notifications_msg(DeckApp& app, JobMsg::NotificationActivated& m, Instant now) {
  if (!is_current_origin(app, m.origin)) return;
  if (!m.result) return show_toast_text(app, m.result.error(), ToastKind::Error, now);
  std::erase_if(app.notes.live, [&](const Notification& x) { return x.id == m.id; });
  std::erase_if(app.notes.popups, [&](const NotificationPopup& p) { return p.id == m.id; });
}

}  // namespace vtl
