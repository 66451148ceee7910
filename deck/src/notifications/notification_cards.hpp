#pragma once
// The shapes a notification takes outside the popups: the page's card, the
// control centre's rows and the home page's strip header. Each reports the
// open or dismiss it was asked for; the caller carries it out after drawing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/records.hpp"
#include "app/clock.hpp"
#include "i18n/tr.hpp"

namespace vtl {

struct DeckApp;
struct Palette;

// The source as cards show it: the app, or the literal "system" (the same in
// every language) when it is empty, on one line, at most `max` characters.
std::string notification_source_text(std::string_view app, std::size_t max);

// What a tap on a card or row asked for.
struct NotificationRequests {
  std::optional<std::uint64_t> open;
  std::optional<std::uint64_t> dismiss;
  void take(std::uint64_t id, bool on_dismiss) { (on_dismiss ? dismiss : open) = id; }
};

// One card of the notifications page, laid out as the next item at the
// available width. `offset` and `opacity` come from the swipe; `interactive`
// off while the card flies out; `swipeable` registers it for swiping.
struct NotificationCardLook {
  std::uint64_t count = 1;   // merged screenshot notices
  std::uint64_t picture = 0;  // texture, 0 for the glyph
  bool dot = false;
  float offset = 0;
  float opacity = 1;
  bool interactive = true;
  bool swipeable = true;
};
// Returns the height it took.
float notification_card_body(DeckApp& app, const Palette& p, const Notification& n, const NotificationCardLook& look, NotificationRequests& out);
// The height a card of `n` takes at `width`, without drawing it.
float notification_card_height(const Notification& n, float width);

// The control centre's caption and its rows: at most `max_rows` of the
// newest unread. Returns the height one row took (0 without rows), so the
// centre can tell how many fit next time.
float draw_control_centre_notifications(DeckApp& app, const Palette& p, Instant now, int max_rows,
                                        NotificationRequests& out);

// "latest notifications" with "all", which opens the notifications page.
void home_notifications_header(DeckApp& app, const Palette& p, Instant now);

}  // namespace vtl
