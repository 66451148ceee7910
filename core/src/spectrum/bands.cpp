/*
 * Picks the levels the visualizer draws for one frame and makes up moving ones when no spectrum is
 * fresh. choose_bands tries its sources in order and falls through to media_animation_bands, which
 * works from its arguments alone, so the same track, volume, rate and time give the same levels.
 */
#include "spectrum/bands.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ha/entity.hpp"

namespace vtl {

using namespace std::chrono_literals;

unsigned clamp_viz_fps(unsigned fps) { return std::clamp(fps, 10u, 60u); }

std::uint32_t media_pattern_hash(std::string_view title, std::string_view artist) {
  std::uint32_t h = 0;
  for (std::string_view s : {title, artist})
    for (char c : s) h = h * 31u + static_cast<unsigned char>(c);
  return h;
}

Bands media_animation_bands(std::string_view title, std::string_view artist, unsigned volume, unsigned fps,
                            double time) {
  const double f = clamp_viz_fps(fps);
  // Time is floored to the frame grid, so calls within one frame agree: at 30 fps, 1.05 s becomes
  // 31 / 30 s.
  const double t = std::floor(time * f) / f;
  const double hf = static_cast<double>(media_pattern_hash(title, artist)) * 0.0007;
  // Volume 0 still gives 0.45, 50 gives 0.725, and anything over 100 is held at 1.
  const double amp = std::min(1.0, std::max(0.45, 0.45 + 0.55 * static_cast<double>(volume) / 100.0));
  Bands out{};
  for (std::size_t i = 0; i < kBandCount; ++i) {
    const double p = static_cast<double>(i) / static_cast<double>(kBandCount);
    const double u = static_cast<double>(i + 1) * hf + (2.4 * p + 1.3) * t;
    const double a = std::pow(0.5 + 0.5 * std::sin(u), 1.5);
    const double v = 0.7 * static_cast<double>(i) + (1.1 * p + 0.6) * t + 2.1;
    const double b = std::pow(0.5 + 0.5 * std::sin(v), 1.2);
    const double w = std::max(1.0 - 0.55 * p, 0.2);
    out[i] = static_cast<float>(std::clamp(1.7 * amp * w * (0.12 + 0.88 * a * b), 0.0, 1.0));
  }
  return out;
}

namespace {

bool younger_than(SteadyTime at, SteadyTime now, std::chrono::steady_clock::duration limit) {
  return at > now || now - at < limit;
}

}  // namespace

Bands choose_bands(const BandSources& s) {
  Bands out{};
  // A frame of another size is passed over, not padded, which also keeps the copy inside out.
  if (s.pc && s.pc->size() == kBandCount && younger_than(s.pc_at, s.now, 700ms)) {
    std::copy(s.pc->begin(), s.pc->end(), out.begin());
    return out;
  }
  if (s.local && younger_than(s.local_at, s.now, 900ms)) return *s.local;
  const std::optional<MediaNow>& m = s.media;
  if (m && m->available && is_playing_state(m->status) && !m->muted)
    return media_animation_bands(m->title, m->artist, m->volume, s.fps, s.time);
  return out;
}

}  // namespace vtl
