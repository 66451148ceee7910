#pragma once
#include <cstdint>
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
  std::set<std::uint64_t> image_ids;  // decoded images, keyed by notification
  Instant requested_at;
  bool in_flight = false;
  bool log_in_flight = false;
};

}  // namespace vtl
