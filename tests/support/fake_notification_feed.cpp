/*
 * Keeps a notification list behind the fake daemon's routes and records what the client does with
 * it. The constructor registers the handlers, and each holds a shared pointer to the same state,
 * so they still work if the feed object is gone first. arrive() adds an entry, the poll route
 * hands out those past the asked id, and dismiss or activate removes one and notes its id. Once
 * the routes exist, the state is touched only under its mutex.
 */
#include "support/fake_notification_feed.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "json/json.hpp"

namespace vtl::test {

namespace {

// "/api/v1/notifications/{id}/{verb}": the id, none when it is not a number.
std::optional<std::uint64_t> id_in(const std::string& path) {
  const std::string head = "/api/v1/notifications/";
  // The search starts past the 22 characters of the prefix, so in
  // "/api/v1/notifications/12/dismiss" it finds the slash after 12 and the digits are "12". A path
  // that ends at the id has no such slash and gives none.
  const std::size_t end = path.find('/', head.size());
  if (path.rfind(head, 0) != 0 || end == std::string::npos) return std::nullopt;
  const std::string digits = path.substr(head.size(), end - head.size());
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return std::stoull(digits);
}

}  // namespace

NotificationFeed::NotificationFeed(FakeDaemon& daemon, std::vector<Notification> listed) {
  s_->listed = std::move(listed);
  daemon.respond("GET", "/api/v1/notifications", [s = s_](const RecordedRequest& r) {
    const auto after = r.params.find("after_id");
    if (after == r.params.end()) return CannedReply{400, R"({"error":"after_id is required"})"};
    const std::uint64_t from = std::stoull(after->second);
    std::lock_guard lock(s->mu);
    ++s->polls;
    // Strictly greater: with ids 4, 5 and 6 listed, after_id=5 brings only 6.
    std::vector<Notification> newer;
    for (const Notification& n : s->listed)
      if (n.id > from) newer.push_back(n);
    return CannedReply{200, json::write(newer, false)};
  });
  daemon.respond("GET", "/api/v1/notifications/log", [s = s_](const RecordedRequest&) {
    std::lock_guard lock(s->mu);
    return CannedReply{200, json::write(s->listed, false)};
  });
  // Both end the notification on the computer: it leaves the list.
  const auto ending = [s = s_](bool open) {
    return [s, open](const RecordedRequest& r) {
      const auto id = id_in(r.path);
      std::lock_guard lock(s->mu);
      // Lookup and removal share one lock, so when two calls end the same id the second gets the
      // 404 and is not recorded.
      if (!id || std::none_of(s->listed.begin(), s->listed.end(), [&](const Notification& n) { return n.id == *id; }))
        return CannedReply{404, R"({"error":"no such notification"})"};
      std::erase_if(s->listed, [&](const Notification& n) { return n.id == *id; });
      (open ? s->opened : s->dismissed).push_back(*id);
      return CannedReply{200, R"({"ok":true})"};
    };
  };
  daemon.respond("POST", "/api/v1/notifications/*/dismiss", ending(false));
  daemon.respond("POST", "/api/v1/notifications/*/activate", ending(true));
}

void NotificationFeed::arrive(Notification n) {
  std::lock_guard lock(s_->mu);
  s_->listed.push_back(std::move(n));
}

std::vector<std::uint64_t> NotificationFeed::dismissed() const {
  std::lock_guard lock(s_->mu);
  return s_->dismissed;
}

std::vector<std::uint64_t> NotificationFeed::opened() const {
  std::lock_guard lock(s_->mu);
  return s_->opened;
}

int NotificationFeed::polls() const {
  std::lock_guard lock(s_->mu);
  return s_->polls;
}

}  // namespace vtl::test
