/*
 * Makes a repeatable history in which the id alone decides how records differ: its remainder by 3
 * picks both the body and the urgency. Picture, app and timestamp are the same throughout.
 */
#include "support/notification_samples.hpp"

#include "support/picture_samples.hpp"

namespace vtl::test {

std::string notification_sample_summary(std::uint64_t id) {
  return "message " + std::to_string(id) + " with a summary long enough to matter";
}

std::vector<Notification> sample_notification_history(std::size_t count) {
  // Encoded once per process, then copied into each record.
  static const std::string picture = base64(sample_png(96, 96));
  std::vector<Notification> log;
  log.reserve(count);
  for (std::uint64_t id = 1; id <= count; ++id) {
    Notification n;
    n.id = id;
    n.app = "Telegram Desktop";
    n.summary = notification_sample_summary(id);
    // Ids 1, 4, 7 get the long body and 2, 5, 8 the short one; 3, 6, 9 keep it empty.
    if (id % 3 == 1)
      n.body = "and a body that wraps onto a second line when the card is narrow enough to need it, as bodies "
               "do when they carry a whole message";
    if (id % 3 == 2) n.body = "a short body";
    n.image = picture;
    n.urgency = static_cast<std::uint8_t>(id % 3);
    n.ts = 1700000000000;
    log.push_back(std::move(n));
  }
  return log;
}

}  // namespace vtl::test
