#pragma once
#include <cstdint>
#include <optional>

#include "app/deck_app.hpp"
#include "theme/palette.hpp"

namespace vtl {

void draw_audio_page(DeckApp& app, const Palette& p, Instant now);

// The computer's volume row of the media page: a 0..100 slider and the
// louder and quieter buttons. What the row reports this frame.
struct VolumeRowResult {
  std::optional<std::uint8_t> value;  // let go after a drag, or tapped
  bool louder = false;
  bool quieter = false;
};
VolumeRowResult draw_volume_row(const Palette& p, std::uint8_t volume, float available);

}  // namespace vtl
