#pragma once
// The fake daemon's notification feed as the daemon keeps it: a list that
// grows as notifications arrive, answered after the id the deck asks from,
// and that loses a notification the deck dismisses or opens.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "api/records.hpp"
#include "support/fake_daemon.hpp"

namespace vtl::test {

class NotificationFeed {
 public:
  // Takes over the feed, the history and the dismiss and activate calls.
  NotificationFeed(FakeDaemon& daemon, std::vector<Notification> listed);

  // A notification raised on the computer; the next poll brings it.
  void arrive(Notification n);
  // The ids the deck dismissed and opened, in order.
  std::vector<std::uint64_t> dismissed() const;
  std::vector<std::uint64_t> opened() const;
  // How many times the deck has polled the feed.
  int polls() const;

 private:
  struct Shared {
    mutable std::mutex mu;
    std::vector<Notification> listed;  // by id, newest last
    std::vector<std::uint64_t> dismissed, opened;
    int polls = 0;
  };
  std::shared_ptr<Shared> s_ = std::make_shared<Shared>();
};

}  // namespace vtl::test
