#pragma once
// The computer's notifications on the deck: results, polls, popups and the
// user's dismiss and open.
#include <cstdint>

#include "app/clock.hpp"
#include "app/job_msg.hpp"

namespace vtl {

struct DeckApp;
struct HostConfig;

// Forgets a notification on the deck (lists, popups, read mark) and asks the
// active computer to dismiss it too.
void dismiss_notification(DeckApp& app, std::uint64_t id, Instant now);
// Asks the active computer to open a notification; "no active computer"
// when there is none.
void open_notification_on_computer(DeckApp& app, std::uint64_t id, Instant now);

void apply_notifications_msg(DeckApp& app, JobMsg::Notifications& m, Instant now);
void apply_notifications_msg(DeckApp& app, JobMsg::NotificationLog& m, Instant now);
void apply_notifications_msg(DeckApp& app, JobMsg::NotificationActivated& m, Instant now);

// New notifications from the active computer, every 1.8 s.
void poll_notifications(DeckApp& app, const HostConfig* host, Instant now);
// Popups 5.4 s old or older are removed.
void expire_popups(DeckApp& app, Instant now);

}  // namespace vtl
