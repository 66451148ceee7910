#include "notifications/notifications.hpp"

#include <algorithm>

#include "app/deck_app.hpp"
#include "i18n/tr.hpp"

namespace vtl {

void dismiss_notification(DeckApp& app, std::uint64_t id, Instant now) {
  NotificationState& n = app.notes;
  auto same = [id](const auto& x) { return x.id == id; };
  std::erase_if(n.live, same);
  std::erase_if(n.log, same);
  std::erase_if(n.popups, same);
  n.read_ids.erase(id);
  n.image_ids.erase(id);
  n.unread_count = static_cast<std::uint32_t>(std::count_if(
      n.live.begin(), n.live.end(), [&](const Notification& x) { return !n.read_ids.count(x.id); }));
  const HostConfig* host = active_host(app.config);
  if (host && app.jobs && !app.jobs->dismiss_notification(*host, id))
    show_spawn_failure(app, now);
}

void open_notification_on_computer(DeckApp& app, std::uint64_t id, Instant now) {
  const HostConfig* host = active_host(app.config);
  if (!host) {
    show_toast(app, tr(app.lang, "нет активного компьютера", "no active computer"), ToastKind::Error, now);
    return;
  }
  if (app.jobs && !app.jobs->activate_notification(*host, current_origin(app), id))
    show_spawn_failure(app, now);
}

}  // namespace vtl
