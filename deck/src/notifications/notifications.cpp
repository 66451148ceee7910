/*
 * Changes the notification state in app.notes and sends the matching requests to the computer.
 * Local lists are changed at once, without waiting for an answer, and the unread count is brought
 * in line with them. Pictures are decoded on demand into a cache limited by bytes, whose total has
 * to match its entries. Forgetting or restarting also resets the card swipes, since those refer to
 * notifications by id.
 */
#include "notifications/notifications.hpp"

#include <algorithm>

#include "api/daemon_api.hpp"
#include "app/deck_app.hpp"
#include "app/input/hook_state.hpp"
#include "app/tick.hpp"
#include "app/window.hpp"
#include "i18n/tr.hpp"
#include "notifications/notification_rules.hpp"

namespace vtl {

namespace {

// A toolbar request whose success is the toast `done`.
void send_simple_request(DeckApp& app, const char* kind, DaemonResult<JsonValue> (*call)(const DaemonClient&),
                         std::string done) {
  const HostConfig* host = active_host(app.config);
  if (!host || !app.jobs) return;
  // The job owns its text and the function pointer and refers to nothing of the app, so it may
  // outlive this call.
  app.jobs->daemon_job(*host, kind, [call, done = std::move(done)](const DaemonClient& c) -> std::optional<JobMsg> {
    auto r = call(c);
    return JobMsg(JobMsg::TextResult{r ? Result<std::string>(done) : err(r.error_text())});
  });
}

}  // namespace

// Counts live entries whose id is not in read_ids; the log plays no part. Call it after changing
// either of the two.
void count_unread_notifications(DeckApp& app) {
  NotificationState& n = app.notes;
  n.unread_count = static_cast<std::uint32_t>(
      std::count_if(n.live.begin(), n.live.end(), [&](const Notification& x) { return !n.read_ids.count(x.id); }));
}

namespace {

// The caller must erase the entry as well: releasing it twice would take its bytes off the total
// twice.
void release_art(DeckApp& app, const NotificationArt& art) {
  app.notes.art_bytes -= art.bytes;
  if (art.texture && app.services.release_texture) app.services.release_texture(art.texture);
}

// Over the limit, the least recently drawn pictures go, never one drawn in
// `frame`. Failed decodings hold nothing and stay, so they are not retried.
void evict_notification_art(DeckApp& app, int frame) {
  // With a limit of 100, a picture of 60 last drawn in frame 5 and one of 50 drawn in the current
  // frame 9 make 110, so the first goes and 50 remain. If everything that holds bytes was drawn in
  // this frame, the loop stops with the total still over the limit.
  NotificationState& n = app.notes;
  while (n.art_bytes > n.art_byte_limit) {
    auto oldest = n.art.end();
    for (auto it = n.art.begin(); it != n.art.end(); ++it)
      if (it->second.bytes && it->second.drawn_frame != frame &&
          (oldest == n.art.end() || it->second.drawn_frame < oldest->second.drawn_frame))
        oldest = it;
    if (oldest == n.art.end()) return;
    release_art(app, oldest->second);
    n.art.erase(oldest);
  }
}

}  // namespace

void prune_notification_art(DeckApp& app, const std::set<std::uint64_t>& keep) {
  std::erase_if(app.notes.art, [&](const auto& entry) {
    if (keep.count(entry.first)) return false;
    release_art(app, entry.second);
    return true;
  });
}

void release_all_notification_art(DeckApp& app) { prune_notification_art(app, {}); }

std::uint64_t notification_art_texture(DeckApp& app, std::uint64_t id, const std::string& image, int frame) {
  NotificationState& n = app.notes;
  if (image.empty()) return 0;
  // A failed decoding is found here too, with texture 0, and is not tried again. Marking the frame
  // protects the entry from eviction until the next one.
  if (auto it = n.art.find(id); it != n.art.end()) {
    it->second.drawn_frame = frame;
    return it->second.texture;
  }
  // At most two pictures are decoded per frame, shared by all callers that pass the same frame
  // number. Five new ones take three frames: 2, 2 and 1.
  if (frame != n.art_decode_frame) {
    n.art_decode_frame = frame;
    n.art_decodes_left = 2;
  }
  // Nothing is stored for this picture, so the repaint asked for here lets a later frame try it
  // again.
  if (n.art_decodes_left <= 0) {
    request_repaint_after(0);
    return 0;
  }
  --n.art_decodes_left;
  NotificationArt art;
  art.drawn_frame = frame;
  if (auto picture = notification_picture(image); picture && app.services.upload_texture) {
    art.texture = app.services.upload_texture(*picture, 0);
    if (art.texture) art.bytes = picture->pixels.size();
  }
  // Stored even when decoding or the upload failed, which is what stops retries. The entry carries
  // the current frame, so the eviction below cannot take it.
  n.art[id] = art;
  n.art_bytes += art.bytes;
  evict_notification_art(app, frame);
  return art.texture;
}

// A card under the finger follows the drag, even if a fly-out is recorded for the same id. A card
// with neither gets the default motion.
SlotMotion notification_slot_motion(const DeckApp& app, std::uint64_t id, Instant now) {
  const InputHookState& hook = app.hook;
  if (hook.card_drag && hook.card_drag->id == id && hook.card_drag->horizontal)
    return dragged_slot_motion(hook.card_drag->movement.x, hook.card_drag->width);
  for (const CardSwipe& c : hook.card_swipes) {
    if (c.id != id) continue;
    const auto age = elapsed(c.at, now);
    return flyout_slot_motion(c.direction, c.dx, c.width, age ? std::chrono::duration<double>(*age).count() : 0.0);
  }
  return {};
}

bool notification_flying_out(const DeckApp& app, std::uint64_t id) {
  const auto& swipes = app.hook.card_swipes;
  return std::any_of(swipes.begin(), swipes.end(), [id](const CardSwipe& c) { return c.id == id; });
}

// The card disappears from every list before the computer is asked, and also when there is no
// active computer. Its read mark goes with it, as no live entry needs it any longer.
void dismiss_notification(DeckApp& app, std::uint64_t id, Instant now) {
  NotificationState& n = app.notes;
  auto same = [id](const auto& x) { return x.id == id; };
  n.read_ids.erase(id);
  std::erase_if(n.live, same);
  std::erase_if(n.log, same);
  std::erase_if(n.popups, same);
  count_unread_notifications(app);
  const HostConfig* host = active_host(app.config);
  if (host && app.jobs && !app.jobs->dismiss_notification(*host, id)) show_spawn_failure(app, now);
}

void open_notification_on_computer(DeckApp& app, std::uint64_t id, Instant now) {
  NotificationState& n = app.notes;
  std::erase_if(n.popups, [id](const NotificationPopup& p) { return p.id == id; });
  const HostConfig* host = active_host(app.config);
  // Without a computer the popup is gone but the notification stays unread, because nothing was
  // opened.
  if (!host) {
    show_toast(app, tr(app.lang, "нет активного компьютера", "no active computer"), ToastKind::Error, now);
    return;
  }
  // Recounts only if the id was not already marked read.
  if (n.read_ids.insert(id).second) count_unread_notifications(app);
  if (app.jobs && !app.jobs->activate_notification(*host, current_origin(app), id)) show_spawn_failure(app, now);
}

void mark_all_notifications_read(DeckApp& app, Instant now) {
  NotificationState& n = app.notes;
  // Taken before the recount, which overwrites it; with nothing unread there is no toast.
  const std::uint32_t before = n.unread_count;
  for (const Notification& x : n.live) n.read_ids.insert(x.id);
  for (const Notification& x : n.log) n.read_ids.insert(x.id);
  count_unread_notifications(app);
  n.popups.clear();
  if (before != 0)
    show_toast(app, tr(app.lang, "все уведомления прочитаны", "all notifications read"), ToastKind::Info, now);
}

// Carries the run number in seq, so a reply requested before restart_notifications raised it can
// be told from a newer one.
JobOrigin notification_origin(const DeckApp& app) {
  JobOrigin origin = current_origin(app);
  origin.seq = app.notes.daemon_run;
  return origin;
}

// Drops what belongs to the live list but leaves the log and the popups alone;
// restart_notifications clears those too. With after_id at 0 and the request time set back,
// fetching can start over from the beginning without a wait.
void forget_live_notifications(DeckApp& app, Instant now) {
  NotificationState& n = app.notes;
  n.live.clear();
  n.read_ids.clear();
  n.unread_count = 0;
  release_all_notification_art(app);
  n.after_id = 0;
  n.in_flight = false;
  n.requested_at = now - std::chrono::seconds(5);
  // A card swipe names an id of the notifications just forgotten.
  app.hook.card_drag.reset();
  app.hook.card_swipes.clear();
}

void restart_notifications(DeckApp& app, Instant now) {
  forget_live_notifications(app, now);
  NotificationState& n = app.notes;
  ++n.daemon_run;
  n.log.clear();
  n.log_loaded = false;
  n.log_error.clear();
  n.log_in_flight = false;
  n.popups.clear();
}

void fetch_notification_log(DeckApp& app) {
  NotificationState& n = app.notes;
  const HostConfig* host = active_host(app.config);
  if (!host || !app.jobs || n.log_in_flight) return;
  n.log_in_flight = true;
  n.log_error.clear();
  // The origin is captured when the job is created, not when it runs, so it names the run that
  // asked.
  const bool started = app.jobs->daemon_job(*host, "notification_log", [origin = notification_origin(app)](const DaemonClient& c) {
    auto list = fetch_notifications(c, c.command_agent, kNotificationLogPath);
    return std::optional<JobMsg>(JobMsg::NotificationLog{origin, std::move(list).to_result()});
  });
  // A job that never started sends no reply, and the flag would block every later fetch.
  if (!started) n.log_in_flight = false;
}

void refresh_notifications(DeckApp& app, Instant now) {
  NotificationState& n = app.notes;
  n.requested_at = now - std::chrono::seconds(5);
  n.log_loaded = false;
  // With the history hidden the log is only marked as not loaded; no request is made for it here.
  if (n.show_history) fetch_notification_log(app);
}

void clear_notifications(DeckApp& app) {
  // Two functions share this name; the parameter type of `call` selects the one that takes a
  // DaemonClient.
  send_simple_request(app, "notifications_clear", &vtl::clear_notifications, tr(app.lang, "очищено", "cleared"));
  NotificationState& n = app.notes;
  n.live.clear();
  n.log.clear();
  release_all_notification_art(app);
  n.read_ids.clear();
  app.hook.card_swipes.clear();
  app.hook.card_drag.reset();
  n.after_id = 0;
  n.unread_count = 0;
}

// Changes nothing locally; only the toast reports the result.
void send_test_notification(DeckApp& app) {
  send_simple_request(app, "notifications_test", &request_test_notification,
                      tr(app.lang, "тестовое уведомление", "test notification"));
}

}  // namespace vtl
