#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "api/records.hpp"
#include "app/clock.hpp"

namespace vtl {

struct MediaUiState {
  std::optional<MediaState> media;
  std::string error;
  bool in_flight = false;
  std::optional<double> position_hold;
  std::string art_url;
  std::optional<std::pair<std::string, std::string>> art;  // address, bytes
  std::string art_error;
  Instant requested_at;
  std::uint8_t pc_volume = 0;
  std::optional<Instant> pc_volume_at;
};

}  // namespace vtl
