#include "link/computers.hpp"

#include <algorithm>

#include "link/active_computer.hpp"
#include "util/text.hpp"

namespace vtl {

const HostConfig* find_computer(const DeckConfig& config, std::string_view id) {
  for (const auto& h : config.hosts)
    if (h.id == id) return &h;
  return nullptr;
}

HostConfig* find_computer(DeckConfig& config, std::string_view id) {
  return const_cast<HostConfig*>(find_computer(std::as_const(config), id));
}

const HostConfig* active_computer(const DeckConfig& config) {
  return config.active_host ? find_computer(config, *config.active_host) : nullptr;
}

HostConfig* active_computer(DeckConfig& config) {
  return const_cast<HostConfig*>(active_computer(std::as_const(config)));
}

HostConfig paired_computer(std::string id, std::string name, std::string url, std::string token,
                           std::uint64_t seen_ms) {
  HostConfig h;
  h.id = std::move(id);
  h.name = std::move(name);
  h.url = std::move(url);
  h.token = std::move(token);
  h.last_seen_ms = seen_ms;
  h.auto_connect = true;
  return h;
}

std::size_t store_paired_computer(DeckConfig& config, HostConfig host) {
  auto& hosts = config.hosts;
  auto it = std::find_if(hosts.begin(), hosts.end(), [&](const HostConfig& h) { return h.id == host.id; });
  if (it == hosts.end()) {
    hosts.push_back(std::move(host));
    return hosts.size() - 1;
  }
  host.pad = std::move(it->pad);
  *it = std::move(host);
  return static_cast<std::size_t>(it - hosts.begin());
}

void forget_computer(DeckConfig& config, std::string_view id) {
  std::erase_if(config.hosts, [&](const HostConfig& h) { return h.id == id; });
  if (config.hosts.empty())
    config.active_host.reset();
  else
    config.active_host = config.hosts.front().id;
}

std::optional<std::string> cycled_computer_id(const DeckConfig& config, std::int32_t step) {
  std::size_t current = 0;
  if (config.active_host) {
    for (std::size_t i = 0; i < config.hosts.size(); ++i)
      if (config.hosts[i].id == *config.active_host) {
        current = i;
        break;
      }
  }
  auto next = cycled_index(config.hosts.size(), current, step);
  if (!next) return std::nullopt;
  return config.hosts[*next].id;
}

const HostConfig* computer_for_bind(const DeckConfig& config, const std::optional<std::string>& host) {
  if (host && !is_blank(*host)) {
    for (const auto& h : config.hosts) {
      if (h.id == *host) return &h;
      if (h.name.size() == host->size() && ascii_eq_ignore_case(h.name, *host)) return &h;
    }
  }
  return active_computer(config);
}

const char* pad_kind_label(PadKind kind) {
  switch (kind) {
    case PadKind::Xbox360: return "Xbox 360";
    case PadKind::DualShock4: return "DualShock 4";
    case PadKind::DualSense: return "DualSense";
    case PadKind::SwitchPro: return "Switch 2 Pro";
  }
  return "";
}

}  // namespace vtl
