#include <algorithm>

#include "audio/audio_state.hpp"

namespace vtl {

namespace {

// The levels as the reader stores them; another length is no data.
bool copy_levels(const std::optional<std::vector<float>>& levels, std::array<float, 24>& out) {
  if (!levels || levels->size() != out.size()) return false;
  std::copy(levels->begin(), levels->end(), out.begin());
  return true;
}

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
