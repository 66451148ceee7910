#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "api/records.hpp"
#include "app/clock.hpp"
#include "audio/deck_sound_share.hpp"
#include "audio/player.hpp"
#include "audio/sound_bands.hpp"

namespace vtl {

// The deck-side spectrum: written by the reader of the computer's sound,
// read by the visualizer. One for the program, shared with every reader.
struct LocalSpectrum {
  std::mutex mu;
  SpectrumLevels bands{};  // levels 0..1, lowest band first
  Instant at;              // last update; starts 10 s before the app
};

// Blends fresh levels in and stamps the time, under the lock.
void publish_spectrum(LocalSpectrum& spectrum, const SpectrumLevels& fresh, Instant now);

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

  // The local player of the computer's sound; its input belongs to the
  // reader, which `reader_stop` tells to end once the player is taken.
  std::optional<PlayerProcess> pc_sound_player;
  std::shared_ptr<std::atomic<bool>> reader_stop;
  std::string audio_error;
  bool audio_start_pending = false;
  std::vector<AudioApp> audio_sources;
  std::optional<Instant> audio_sources_at;
  std::uint8_t move_sound_asks_left = 0;
  std::string confirmations_text;  // the exact-number field of the audio page
};

}  // namespace vtl
