#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "api/records.hpp"
#include "app/clock.hpp"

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

struct NotificationState {
  std::vector<Notification> live;  // sorted by id, newest last
  std::vector<Notification> log;
  bool log_loaded = false;
  std::string log_error;
  std::uint64_t after_id = 0;
  std::uint32_t unread_count = 0;
  std::vector<NotificationPopup> popups;
  std::set<std::uint64_t> read_ids;
  // Picture cache by notification id: a texture, or 0 when decoding failed
  // (never retried while cached).
  std::map<std::uint64_t, std::uint64_t> art;
  int art_decode_frame = -1;
  int art_decodes_left = 0;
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
