#pragma once
// Where the visualizer's 24 band levels come from each frame: the computer's
// spectrum frames, the deck-side spectrum of its sound, or a pattern made up
// from the now-playing media.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vtl {

inline constexpr std::size_t kBandCount = 24;
using Bands = std::array<float, kBandCount>;
using SteadyTime = std::chrono::steady_clock::time_point;

// The visualizer's frame rate as the poll and the animation use it.
unsigned clamp_viz_fps(unsigned fps);

// h × 31 + byte over the title's and then the artist's bytes, wrapping.
std::uint32_t media_pattern_hash(std::string_view title, std::string_view artist);

// Levels that move with the track: steady per title and artist, in steps of
// the visualizer rate, taller with a louder volume (0..100).
Bands media_animation_bands(std::string_view title, std::string_view artist, unsigned volume, unsigned fps,
                            double time);

struct MediaNow {
  bool available = false;
  std::string_view status;
  std::string_view title;
  std::string_view artist;
  unsigned volume = 0;
  bool muted = false;
};

struct BandSources {
  // The computer's last frame, used only with exactly 24 values.
  std::optional<std::span<const float>> pc;
  SteadyTime pc_at;
  std::optional<Bands> local;  // the deck-side spectrum
  SteadyTime local_at;
  std::optional<MediaNow> media;  // present while the media source is on
  unsigned fps = 30;
  double time = 0;  // the toolkit's input time, seconds
  SteadyTime now;
};

// The first of: a computer frame under 0.7 s old, a deck-side spectrum under
// 0.9 s old, the media animation while playing and not muted; else zeros.
// A time later than now counts as fresh.
Bands choose_bands(const BandSources& s);

}  // namespace vtl
