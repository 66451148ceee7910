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

// The computer's applications. An icon id is in at most one of the five
// icon collections: requested → bytes or failed, bytes → textures or
// failed, textures → dropped (the 256 cap) → requested again once its tile
// is drawn.
struct AppListState {
  std::vector<AppEntry> apps;
  std::string error;
  std::string search;  // the control page's search text
  bool in_flight = false;
  std::optional<Instant> requested_at;
  std::map<std::string, std::string> icon_bytes;
  std::set<std::string> icons_requested;
  std::set<std::string> icons_failed;
  std::map<std::string, std::uint64_t> icon_textures;
  std::set<std::string> icons_dropped;
  // Ids whose tile or row was on screen: in the frame being drawn, and in
  // the one before it.
  std::set<std::string> shown_now;
  std::set<std::string> shown_before;
};

}  // namespace vtl
