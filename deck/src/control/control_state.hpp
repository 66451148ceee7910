#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "api/records.hpp"
#include "app/clock.hpp"

namespace vtl {

// The computer's applications.
struct AppListState {
  std::vector<AppEntry> apps;
  std::string error;
  bool in_flight = false;
  std::optional<Instant> requested_at;
  std::map<std::string, std::string> icon_bytes;
  std::set<std::string> icons_requested;
  std::set<std::string> icons_failed;
  // Icons fetched and not yet made textures, and the textures by id.
  std::vector<std::string> icons_fresh;
  std::map<std::string, std::uint64_t> icon_textures;
};

}  // namespace vtl
