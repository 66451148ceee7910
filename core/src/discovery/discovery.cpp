#include "discovery/discovery.hpp"

#include <algorithm>

namespace vtl {

bool accept_discovery_reply(std::vector<DiscoveryResponse>& found, std::string_view datagram,
                            const std::string& sender_ipv4) {
  auto reply = json::read<DiscoveryResponse>(datagram);
  if (!reply || reply->magic != kDiscoveryProbe) return false;
  for (const auto& f : found)
    if (f.daemon_id == reply->daemon_id) return false;
  if (reply->address.empty()) reply->address = sender_ipv4;
  found.push_back(std::move(reply).value());
  return true;
}

void sort_found_computers(std::vector<DiscoveryResponse>& found) {
  // char_traits<char> compares as unsigned char: plain byte order.
  std::stable_sort(found.begin(), found.end(),
                   [](const DiscoveryResponse& a, const DiscoveryResponse& b) { return a.name < b.name; });
}

ProbeOptions default_probe_options() {
  ProbeOptions o;
  o.targets = default_discovery_targets(local_ipv4_address());
  return o;
}

Result<std::vector<DiscoveryResponse>> discover_computers(const ProbeOptions& options) {
  std::vector<DiscoveryResponse> found;
  Status st = probe_and_collect(options, [&](std::string_view bytes, const std::string& sender) {
    accept_discovery_reply(found, bytes, sender);
  });
  if (!st) return err(st.error());
  sort_found_computers(found);
  return found;
}

}  // namespace vtl
