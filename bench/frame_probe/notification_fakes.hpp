#pragma once
// Computers for the notification scenes of scripts/frame-figures.sh: each
// keeps a history of `count` notifications with pictures, answers the poll
// with those above after_id (nothing new once the deck has them all) and the
// log with all of them.
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "support/fake_daemon.hpp"
#include "support/notification_samples.hpp"

namespace vtl::test {

struct NotificationComputer {
  std::size_t count;
  std::unique_ptr<FakeDaemon> daemon;
};

// One computer per count.
inline std::vector<NotificationComputer> notification_computers(std::initializer_list<std::size_t> counts) {
  std::vector<NotificationComputer> out;
  for (std::size_t count : counts) {
    auto daemon = std::make_unique<FakeDaemon>(true);
    const std::vector<Notification> history = sample_notification_history(count);
    daemon->reply_json("GET", "/api/v1/notifications/log", json::write(history));
    daemon->respond("GET", "/api/v1/notifications", [history](const RecordedRequest& r) {
      const auto after = r.params.find("after_id");
      const std::uint64_t after_id = after == r.params.end() ? 0 : std::strtoull(after->second.c_str(), nullptr, 10);
      std::vector<Notification> newer;
      for (const Notification& n : history)
        if (n.id > after_id) newer.push_back(n);
      return CannedReply{200, json::write(newer)};
    });
    out.push_back({count, std::move(daemon)});
  }
  return out;
}

}  // namespace vtl::test
