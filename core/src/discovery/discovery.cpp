/*
 * Runs one scan and turns its datagrams into a list of distinct computers. discover_computers
 * passes each datagram from the probe to accept, ignores the verdict, and sorts once the window
 * has closed.
 */
#include "discovery/discovery.hpp"

#include <algorithm>

namespace vtl {

bool FoundComputers::accept(std::string_view datagram, const std::string& sender_ipv4) {
  if (found_.size() >= kMaxComputers) return false;
  auto reply = json::read<DiscoveryResponse>(datagram);
  if (!reply || reply->magic != kDiscoveryProbe) return false;
  // The id is recorded after the magic check, so a foreign reply cannot use up a daemon's id.
  if (!ids_.insert(reply->daemon_id).second) return false;
  if (reply->address.empty()) reply->address = sender_ipv4;
  found_.push_back(std::move(reply).value());
  return true;
}

std::vector<DiscoveryResponse> FoundComputers::take_sorted() {
  // char_traits<char> compares as unsigned char: plain byte order.
  std::stable_sort(found_.begin(), found_.end(),
                   [](const DiscoveryResponse& a, const DiscoveryResponse& b) { return a.name < b.name; });
  // Moving the list out below empties it; with the ids gone too, the object can take a new scan.
  ids_.clear();
  return std::move(found_);
}

ProbeOptions default_probe_options() {
  ProbeOptions o;
  o.targets = default_discovery_targets(local_ipv4_address());
  return o;
}

Result<std::vector<DiscoveryResponse>> discover_computers(const ProbeOptions& options) {
  FoundComputers found;
  Status st = probe_and_collect(options, [&](std::string_view bytes, const std::string& sender) {
    found.accept(bytes, sender);
  });
  if (!st) return err(st.error());
  return found.take_sorted();
}

}  // namespace vtl
