#pragma once
// One daemon's answer to the discovery probe.
#include <cstdint>
#include <string>

#include "json/json.hpp"

namespace vtl {

inline constexpr const char* kDiscoveryProbe = "VANTILANE1?";
inline constexpr std::uint16_t kDiscoveryPort = 47832;

struct DiscoveryResponse {
  std::string magic;
  std::string name;
  std::string daemon_id;
  std::string version;
  std::uint16_t port = 0;
  bool setup_done = false;
  std::string address;  // empty: the sender's address is meant
  bool operator==(const DiscoveryResponse&) const = default;
};

const json::Record<DiscoveryResponse>& json_record(json::Tag<DiscoveryResponse>);

}  // namespace vtl
