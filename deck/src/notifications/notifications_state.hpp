#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <set>
#include <string>
#include <vector>

#include "api/records.hpp"
#include "app/clock.hpp"
#include "notifications/notification_rules.hpp"

namespace vtl {

struct NotificationPopup {
  std::string app;
  std::string summary;
  std::string body;
  std::string image;
  Instant shown_at;
  std::uint64_t id = 0;
  std::uint8_t urgency = 0;
  int window_slot = -1;  // which of the few popup windows shows it; given at its first frame
};

// Gives each popup without one the lowest popup window no other popup holds,
// so the toolkit's windows stay few however many notifications arrive.
void assign_popup_windows(std::vector<NotificationPopup>& popups);

// A notification's picture in the cache: its texture (0 when decoding
// failed, never retried while cached), the bytes it holds and the frame that
// last drew it.
struct NotificationArt {
  std::uint64_t texture = 0;
  std::size_t bytes = 0;
  int drawn_frame = 0;
};

// Pictures kept at most: 24 MiB of RGBA, at least 170 of the largest
// (192 × 192); past it the least recently drawn go first. A page or the
// popups show a few dozen at a time.
inline constexpr std::size_t kNotificationArtBytes = std::size_t{24} << 20;

// A card's height on the page at the width and fonts it was measured with,
// and the lengths of the texts it was measured from.
struct CardHeight {
  float height = 0;
  std::size_t summary = 0;
  std::size_t body = 0;
};

// The cards the page showed last, kept while the list they point into, the
// tab and the search stay the same: grouping reads every card's texts.
struct PageGroups {
  bool valid = false;
  bool history = false;
  std::string query;
  const Notification* list = nullptr;
  std::vector<std::uint64_t> ids;  // of the list, in order
  std::vector<NotificationGroup> groups;
};

struct NotificationState {
  std::vector<Notification> live;  // sorted by id, newest last
  std::vector<Notification> log;
  bool log_loaded = false;
  std::string log_error;
  std::uint64_t after_id = 0;
  std::uint32_t unread_count = 0;
  std::vector<NotificationPopup> popups;
  std::set<std::uint64_t> read_ids;
  // Picture cache by notification id, for the live list and the history.
  std::map<std::uint64_t, NotificationArt> art;
  std::size_t art_bytes = 0;
  std::size_t art_byte_limit = kNotificationArtBytes;
  int art_decode_frame = -1;
  int art_decodes_left = 0;
  // Page cards measured at card_width with the fonts of bake card_fonts, by
  // id, so that a long list lays out only the cards in view.
  std::unordered_map<std::uint64_t, CardHeight> card_heights;
  float card_width = -1;
  std::uint64_t card_fonts = 0;
  PageGroups page_groups;
  bool show_history = false;
  std::string history_query;
  Instant requested_at;
  bool in_flight = false;
  bool log_in_flight = false;
  // Counts the daemon's restarts; a poll or log fetch started before the
  // last one carries an older value and is dropped.
  std::uint64_t daemon_run = 0;
};

}  // namespace vtl
