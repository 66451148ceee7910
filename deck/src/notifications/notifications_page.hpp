#pragma once
// The notifications page: live and history tabs, the toolbar, the search and
// the cards. Opens and dismisses asked for by the cards run after the list.
#include "app/clock.hpp"
#include "notifications/notification_cards.hpp"
#include "notifications/notification_rules.hpp"

namespace vtl {

struct DeckApp;
struct Palette;

// The page body the dispatcher draws.
void notifications_page(DeckApp& app, const Palette& p, Instant now);
// The toolbar row: tabs with counts, refresh, test, read all, clear and the
// computer's mirroring state.
void draw_notifications_page(DeckApp& app, const Palette& p, Instant now);
// The cards of the shown tab; at most one open and one dismiss per frame.
NotificationRequests draw_notification_centre(DeckApp& app, const Palette& p, Instant now,
                                              const std::vector<NotificationGroup>& groups);
void draw_notification_history_empty(const DeckApp& app, const Palette& p);

}  // namespace vtl
