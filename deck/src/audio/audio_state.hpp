#pragma once
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "api/records.hpp"
#include "app/clock.hpp"
#include "audio/deck_sound_share.hpp"

namespace vtl {

// The deck-side spectrum written by the reader of the computer's sound.
struct LocalSpectrum {
  std::mutex mu;
  std::optional<std::vector<float>> bands;
  Instant at;
};

// One reading of the deck-side spectrum: its 24 levels and their time.
struct LocalSpectrumReading {
  std::array<float, 24> bands{};
  Instant at;
};

// The visualizer's only way in: copies the levels and their time under the
// lock. Levels of another length count as no data.
std::optional<LocalSpectrumReading> read_local_spectrum(LocalSpectrum& s);

// The computer's sound on the deck and the deck's sound on the computer.
struct SoundState {
  std::string share_sound_error;  // starting the deck's sound capture; Russian only
  std::optional<SoundShareHandle> share_sound;
  bool player = false;  // the local player of the computer's sound runs
  std::string sound_error;
  bool sound_in_flight = false;
  std::vector<AudioApp> audio_sources;
  std::optional<Instant> audio_sources_at;
  std::uint8_t sound_confirmations_left = 0;
};

}  // namespace vtl
