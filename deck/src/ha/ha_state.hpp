#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "api/records.hpp"
#include "app/clock.hpp"

namespace vtl {

struct HaState {
  std::vector<HaEntity> entities;
  std::vector<std::string> areas;
  std::vector<HaView> views;
  std::vector<HaCategory> categories;
  std::vector<HaPreset> presets;
  std::string text;  // the reply's own error
  std::string error;
  Instant requested_at;
  std::uint64_t age_ms = 0;
  bool connected = false;
  bool loaded = false;
  bool in_flight = false;
};

}  // namespace vtl
