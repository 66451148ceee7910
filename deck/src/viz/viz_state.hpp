#pragma once
#include <optional>
#include <vector>

#include "app/clock.hpp"

namespace vtl {

// The computer's spectrum for the visualizer.
struct SpectrumState {
  std::optional<std::vector<float>> bands;
  Instant bands_at;
  std::optional<Instant> due_at;
  bool in_flight = false;
};

}  // namespace vtl
