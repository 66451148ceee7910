#pragma once
// The computer's notifications on the deck: results, polls, popups and the
// user's dismiss, open, read-all, clear, test and refresh.
#include <cstdint>
#include <set>

#include "app/clock.hpp"
#include "app/job_msg.hpp"
#include "notifications/notification_rules.hpp"

namespace vtl {

struct DeckApp;
struct HostConfig;
struct Palette;
struct Colour;

// Accent for urgency 0, warn for 1, bad for 2 and above.
Colour urgency_colour(const Palette& p, std::uint8_t urgency);
// The queued popups at the top right, after the keyboard; a tap opens the
// notification on the computer, "×" only closes the popup.
void draw_notification_popups(DeckApp& app, Instant now);

// Forgets a notification on the deck (lists, popups, read mark) and asks the
// active computer to dismiss it too.
void dismiss_notification(DeckApp& app, std::uint64_t id, Instant now);
// Drops its popups, then marks it read and asks the active computer to open
// it; "no active computer" when there is none.
void open_notification_on_computer(DeckApp& app, std::uint64_t id, Instant now);
// Every live and history id read, every popup gone; a toast when anything was
// unread.
void mark_all_notifications_read(DeckApp& app, Instant now);
void count_unread_notifications(DeckApp& app);
// Another computer became active: its notifications are polled from id 0;
// the history and the popups stay.
void forget_live_notifications(DeckApp& app, Instant now);
// The daemon restarted and numbers its notifications from 1 again: the deck
// starts afresh as at start-up, with empty lists, polling from id 0.
void restart_notifications(DeckApp& app, Instant now);
// The origin a notification poll or log fetch carries: the computer and the
// daemon's run it was asked of.
JobOrigin notification_origin(const DeckApp& app);
// The daemon's log, unless one is already on its way.
void fetch_notification_log(DeckApp& app);
// Polls in the next frame and fetches the log again when the history is shown.
void refresh_notifications(DeckApp& app, Instant now);
// Asks the computer to clear; the deck's lists empty in any case (popups stay).
void clear_notifications(DeckApp& app);
void send_test_notification(DeckApp& app);

// Picture cache: entries whose id is not in `keep` go, with their textures.
void prune_notification_art(DeckApp& app, const std::set<std::uint64_t>& keep);
void release_all_notification_art(DeckApp& app);
// The picture's texture (0 for none), decoding at most two per frame.
std::uint64_t notification_art_texture(DeckApp& app, std::uint64_t id, const std::string& image, int frame);

// True while a card of that id flies out or springs back after a swipe.
bool notification_flying_out(const DeckApp& app, std::uint64_t id);
// Frame start: the swipeable slots of the last frame forgotten, fly-outs
// 0.16 s old or older dropped and the flung ones dismissed. True while a
// card still moves (another frame is wanted); a locked swipe shows the
// grabbing cursor.
bool settle_card_swipes(DeckApp& app, Instant now);

// Offset and opacity of a swipeable card or row: following a locked swipe,
// flying out or springing back, else at rest.
SlotMotion notification_slot_motion(const DeckApp& app, std::uint64_t id, Instant now);

void apply_notifications_msg(DeckApp& app, JobMsg::Notifications& m, Instant now);
void apply_notifications_msg(DeckApp& app, JobMsg::NotificationLog& m, Instant now);
void apply_notifications_msg(DeckApp& app, JobMsg::NotificationActivated& m, Instant now);

// New notifications from the active computer, every 1.8 s.
void poll_notifications(DeckApp& app, const HostConfig* host, Instant now);
// Popups 5.4 s old or older are removed.
void expire_popups(DeckApp& app, Instant now);

}  // namespace vtl
