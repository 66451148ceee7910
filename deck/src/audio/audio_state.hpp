#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "api/records.hpp"
#include "app/clock.hpp"

namespace vtl {

// The deck-side spectrum written by the reader of the computer's sound.
struct LocalSpectrum {
  std::mutex mu;
  std::optional<std::vector<float>> bands;
  Instant at;
};

// The computer's sound on the deck and the deck's sound on the computer.
struct SoundState {
  std::string share_sound_error;
  bool player = false;  // the local player of the computer's sound runs
  std::string sound_error;
  bool sound_in_flight = false;
  std::vector<AudioApp> audio_sources;
  std::optional<Instant> audio_sources_at;
  std::uint8_t sound_confirmations_left = 0;
};

}  // namespace vtl
