// Which source the visualizer's levels come from, and the media animation
// made up from the now-playing track.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "spectrum/bands.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;

Bands filled(float v) {
  Bands b;
  b.fill(v);
  return b;
}

// The order is computer, deck-side capture, media animation, then silence. A computer frame still
// counts at 600 ms and is stale at 700; a deck-side one counts at 500 ms and is stale at 900. A
// time stamp in the future counts as fresh.
TEST(SpectrumSources, FirstFreshSourceWins) {
  const SteadyTime now = SteadyTime{} + 100s;
  // A computer frame needs 24 levels; with 23 it is passed over even at age zero.
  const std::vector<float> pc(24, 0.25f), short_pc(23, 0.25f);
  // The capitalised status must count as playing just like the lower-case one.
  const MediaNow playing{true, "Playing", "song", "band", 80, false};
  struct Case {
    const char* what;
    const std::vector<float>* pc;
    std::chrono::milliseconds pc_age;
    std::optional<std::chrono::milliseconds> local_age;
    std::optional<MediaNow> media;
    float expect_first;  // < 0: the media animation
  } cases[] = {
      {"fresh computer frame", &pc, 600ms, 100ms, playing, 0.25f},
      {"computer frame from the future", &pc, -5s, std::nullopt, std::nullopt, 0.25f},
      {"computer 0.8 s old, deck 0.5 s old", &pc, 800ms, 500ms, playing, 0.5f},
      {"computer frame of 23 bands", &short_pc, 0ms, 500ms, std::nullopt, 0.5f},
      {"deck-side from the future", nullptr, 0ms, -3s, std::nullopt, 0.5f},
      {"deck-side 0.9 s old is stale", nullptr, 0ms, 900ms, std::nullopt, 0.0f},
      {"both stale, playing", &pc, 700ms, 1s, playing, -1.0f},
      {"both stale, playing but muted", &pc, 700ms, 1s, MediaNow{true, "playing", "song", "band", 80, true}, 0.0f},
      {"paused", nullptr, 0ms, std::nullopt, MediaNow{true, "paused", "song", "band", 80, false}, 0.0f},
      {"media not available", nullptr, 0ms, std::nullopt, MediaNow{false, "playing", "song", "band", 80, false}, 0.0f},
      {"media source off", nullptr, 0ms, std::nullopt, std::nullopt, 0.0f},
  };
  for (const Case& c : cases) {
    BandSources s;
    s.now = now;
    s.time = 12.34;
    // Without a vector the span and its time stamp keep their defaults. With one, the span merely
    // views it, so the vector has to live until the bands are chosen.
    if (c.pc) {
      s.pc = std::span<const float>(*c.pc);
      s.pc_at = now - c.pc_age;
    }
    if (c.local_age) {
      s.local = filled(0.5f);
      s.local_at = now - *c.local_age;
    }
    s.media = c.media;
    const Bands got = choose_bands(s);
    if (c.expect_first < 0) {
      // No row sets a frame rate, so the expected bands are built with 30.
      EXPECT_EQ(got, media_animation_bands("song", "band", 80, 30, 12.34)) << c.what;
    } else {
      EXPECT_EQ(got, filled(c.expect_first)) << c.what;
    }
  }
}

TEST(SpectrumSources, MediaAnimation) {
  // The same bytes give the same pattern; other bytes another one.
  EXPECT_EQ(media_animation_bands("Song", "Artist", 60, 30, 5.0), media_animation_bands("Song", "Artist", 60, 30, 5.0));
  EXPECT_NE(media_animation_bands("Song", "Artist", 60, 30, 5.0), media_animation_bands("Song ", "Artist", 60, 30, 5.0));
  EXPECT_EQ(media_pattern_hash("ab", "c"), media_pattern_hash("a", "bc")) << "title then artist, no separator";
  EXPECT_EQ(media_pattern_hash("", ""), 0u);
  // A single byte hashes to its own value, and 'a' is 97.
  EXPECT_EQ(media_pattern_hash("a", ""), 97u);
  // Bytes above 127 count as unsigned.
  EXPECT_EQ(media_pattern_hash("\xff", ""), 255u);

  // Steps of 1/fps': at 30 fps 1.000 and 1.030 share a step, 1.034 does not.
  const auto at = [](double t, unsigned fps) { return media_animation_bands("t", "a", 50, fps, t); };
  // Time is cut to whole steps: 1.03 s * 30 = 30.9 is still step 30, while 1.034 s gives 31.02 and
  // so step 31.
  EXPECT_EQ(at(1.0, 30), at(1.03, 30));
  EXPECT_NE(at(1.0, 30), at(1.034, 30));
  // fps 0 acts as 10 and 200 as 60.
  EXPECT_EQ(at(2.0, 0), at(2.09, 0));
  EXPECT_EQ(at(2.0, 0), at(2.0, 10));
  EXPECT_EQ(at(2.0, 200), at(2.0, 60));
  // At the capped 60 fps, 2.0 s is step 120 and 2.02 s is step 121.
  EXPECT_NE(at(2.0, 200), at(2.02, 200));
  EXPECT_EQ(clamp_viz_fps(0), 10u);
  EXPECT_EQ(clamp_viz_fps(255), 60u);

  // Levels stay in 0..1; a louder volume never lowers a band.
  for (double t : {0.0, 0.5, 7.25, 1e6}) {
    // Volume 0 against 100 at the same moment. Quiet at least 0, loud at most 1 and loud not below
    // quiet together keep both sets within 0..1.
    const Bands quiet = media_animation_bands("x", "y", 0, 60, t), loud = media_animation_bands("x", "y", 100, 60, t);
    for (std::size_t i = 0; i < kBandCount; ++i) {
      EXPECT_GE(quiet[i], 0.0f);
      EXPECT_LE(loud[i], 1.0f);
      EXPECT_GE(loud[i], quiet[i]);
    }
  }
}

}  // namespace
}  // namespace vtl
