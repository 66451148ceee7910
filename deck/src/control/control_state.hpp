#pragma once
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
};

}  // namespace vtl
