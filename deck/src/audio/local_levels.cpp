#include <algorithm>

#include "audio/audio_state.hpp"

namespace vtl {

namespace {

// The levels as the reader stores them; another length is no data.
template <std::size_t N>
bool copy_levels(const std::array<float, N>& levels, std::array<float, 24>& out) {
  if constexpr (N != 24) {
    return false;
  } else {
    out = levels;
    return true;
  }
}

}  // namespace

std::optional<LocalSpectrumReading> read_local_spectrum(LocalSpectrum& s) {
  std::lock_guard lock(s.mu);
  LocalSpectrumReading r;
  if (!copy_levels(s.bands, r.bands)) return std::nullopt;
  r.at = s.at;
  return r;
}

}  // namespace vtl
