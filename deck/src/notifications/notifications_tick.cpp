/*
 * Keeps the notifications going from frame to frame: polls the computer, finishes card swipes,
 * removes old popups and gives popups their windows. No poll starts while in_flight is set.
 */
#include "notifications/notifications.hpp"

#include <imgui.h>

#include <algorithm>

#include "app/deck_app.hpp"
#include "app/tick.hpp"

namespace vtl {

using namespace std::chrono_literals;

void poll_notifications(DeckApp& app, const HostConfig* host, Instant now) {
  NotificationState& n = app.notes;
  if (n.in_flight || !host || !at_least(n.requested_at, now, 1800ms)) return;
  // Set even if the start fails below, so a failing start is tried, and reported, once per 1.8 s
  // instead of every frame.
  n.requested_at = now;
  n.in_flight = true;
  if (!app.jobs->notifications(*host, notification_origin(app), n.after_id)) {
    n.in_flight = false;
    show_spawn_failure(app, now);
  }
}

bool settle_card_swipes(DeckApp& app, Instant now) {
  InputHookState& hook = app.hook;
  hook.swipe_cards.clear();
  std::vector<CardSwipe> done;
  std::erase_if(hook.card_swipes, [&](const CardSwipe& c) {
    if (!at_least(c.at, now, 160ms)) return false;
    done.push_back(c);
    return true;
  });
  // Dismissed only after erase_if has finished with the list. Direction 0 is a card that sprang
  // back, which stays.
  for (const CardSwipe& c : done)
    if (c.direction != 0) dismiss_notification(app, c.id, now);
  if (hook.card_drag && hook.card_drag->horizontal && ImGui::GetCurrentContext())
    ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
  return !hook.card_swipes.empty() || hook.card_drag.has_value();
}

void expire_popups(DeckApp& app, Instant now) {
  std::erase_if(app.notes.popups, [&](const NotificationPopup& p) { return at_least(p.shown_at, now, 5400ms); });
}

void assign_popup_windows(std::vector<NotificationPopup>& popups) {
  for (NotificationPopup& p : popups) {
    if (p.window_slot >= 0) continue;
    int slot = 0;
    // With slots 0 and 2 held, the next popup gets 1.
    while (std::any_of(popups.begin(), popups.end(), [&](const NotificationPopup& o) { return o.window_slot == slot; }))
      ++slot;
    p.window_slot = slot;
  }
}

}  // namespace vtl
