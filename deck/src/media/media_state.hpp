#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "api/records.hpp"
#include "app/clock.hpp"

namespace vtl {

struct MediaUiState {
  // The computer's now-playing state with the local edits; none until the
  // first reply or edit (it then reads as the empty record).
  std::optional<MediaState> media;
  std::string error;
  bool in_flight = false;                // a state request runs
  Instant requested_at;                  // start of the last state request
  std::optional<double> position_hold;   // position held while the progress slider is dragged
  // The cover: keyed by art id, requested once per id, decoded on the UI thread.
  std::string art_key;
  std::uint64_t art_texture = 0;         // 0: none
  std::string art_texture_name;          // "media-art-{art id}"
  std::string art_error;
  std::string art_requested;
  std::optional<std::pair<std::string, std::string>> art_pending;  // art id, bytes
  // The computer's system volume and when it arrived.
  std::uint8_t pc_volume = 0;
  std::optional<Instant> pc_volume_at;
};

}  // namespace vtl
