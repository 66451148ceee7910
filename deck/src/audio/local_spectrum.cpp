#include <algorithm>

#include "audio/audio_state.hpp"

namespace vtl {

std::optional<LocalSpectrumReading> read_local_spectrum(LocalSpectrum& s) {
  std::lock_guard lock(s.mu);
  if (!s.bands || s.bands->size() != LocalSpectrumReading{}.bands.size()) return std::nullopt;
  LocalSpectrumReading r;
  std::copy(s.bands->begin(), s.bands->end(), r.bands.begin());
  r.at = s.at;
  return r;
}

}  // namespace vtl
