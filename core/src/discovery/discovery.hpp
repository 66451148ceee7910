#pragma once
// LAN discovery: probe, keep the valid replies (first per daemon id), fill
// in the sender's address and order the list by name.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "discovery/discovery_response.hpp"
#include "discovery/udp_probe.hpp"
#include "util/result.hpp"

namespace vtl {

// The replies of one scan: each datagram is read as a DiscoveryResponse and
// kept when its magic is the probe and its daemon id is new (the first reply
// wins); an empty address becomes the sender's. A host flooding replies of
// ever new ids fills no more than the first kMaxComputers.
class FoundComputers {
 public:
  static constexpr std::size_t kMaxComputers = 64;

  // Whether the datagram was kept.
  bool accept(std::string_view datagram, const std::string& sender_ipv4);
  // The list sorted by name (byte order, stable).
  std::vector<DiscoveryResponse> take_sorted();

 private:
  std::vector<DiscoveryResponse> found_;
  std::unordered_set<std::string> ids_;  // a flood of replies stays linear
};

// The standard targets: broadcast, loopback and the local /24 broadcast.
ProbeOptions default_probe_options();

// Blocks for the collection window (about 1.2 s with the defaults).
Result<std::vector<DiscoveryResponse>> discover_computers(const ProbeOptions& options);

}  // namespace vtl
