#pragma once
// LAN discovery: probe, keep the valid replies (first per daemon id), fill
// in the sender's address and order the list by name.
#include <string>
#include <string_view>
#include <vector>

#include "discovery/discovery_response.hpp"
#include "discovery/udp_probe.hpp"
#include "util/result.hpp"

namespace vtl {

// Reads one datagram; appends it to `found` when it is a DiscoveryResponse
// with the probe as its magic and a daemon id not yet listed. An empty
// address becomes the sender's. Returns whether it was kept.
bool accept_discovery_reply(std::vector<DiscoveryResponse>& found, std::string_view datagram,
                            const std::string& sender_ipv4);

// Stable sort by name, byte order.
void sort_found_computers(std::vector<DiscoveryResponse>& found);

// The standard targets: broadcast, loopback and the local /24 broadcast.
ProbeOptions default_probe_options();

// Blocks for the collection window (about 1.2 s with the defaults).
Result<std::vector<DiscoveryResponse>> discover_computers(const ProbeOptions& options);

}  // namespace vtl
