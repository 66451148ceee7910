/*
 * Checks the spectrum analysis of raw stereo s16le chunks, from the choice of frames to band
 * levels in 0..1 and the blending of successive levels. The helpers pcm and sine build the input
 * bytes, and reference_levels computes the same levels by a direct DFT that analyse_sound_chunk
 * must match within 2e-3. The random generators have fixed seeds, so a failure repeats on the next
 * run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "audio/sound_bands.hpp"

namespace vtl {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Stereo s16le frames of f(i) (both channels alike), f in -1..1.
template <class F>
std::string pcm(std::size_t frames, F f) {
  std::string out;
  out.reserve(frames * 4);
  for (std::size_t i = 0; i < frames; ++i) {
    // The upper clamp stops one step short of 1.0, because 1.0 * 32768 = 32768 does not fit in
    // int16_t, while -1.0 gives exactly -32768.
    const auto v = static_cast<std::int16_t>(std::lround(std::clamp(f(i), -1.0, 32767.0 / 32768.0) * 32768.0));
    const auto u = static_cast<std::uint16_t>(v);
    for (int ch = 0; ch < 2; ++ch) {
      out.push_back(static_cast<char>(u & 0xFF));
      out.push_back(static_cast<char>(u >> 8));
    }
  }
  return out;
}

std::string sine(std::size_t frames, double hz, double rate, double amp = 1.0) {
  return pcm(frames, [&](std::size_t i) { return amp * std::sin(2 * kPi * hz * static_cast<double>(i) / rate); });
}

// The same analysis written the slow, obvious way in double: frames from the
// read's end, Hann window over N, a direct DFT, the band sums without bin 0.
SpectrumLevels reference_levels(const std::string& bytes, std::uint32_t rate) {
  // Four bytes make one stereo frame, and the division drops a partial one; at most 2048 frames
  // are used.
  const std::size_t count = std::min<std::size_t>(bytes.size() / 4, 2048);
  // The smallest power of two that holds count: 250 frames give n = 256, and the last six entries
  // of x stay zero.
  std::size_t n = 1;
  while (n < count) n <<= 1;
  // Counting back from the end puts stray bytes at the front: 1002 bytes hold 250 frames, so start
  // is 1002 - 1000 = 2.
  const std::size_t start = bytes.size() - 4 * count;
  std::vector<double> x(n, 0.0);
  for (std::size_t i = 0; i < count; ++i) {
    // Both bytes go through uint8_t first, since a negative char would be sign-extended and
    // overwrite the other byte's bits.
    auto s16 = [&](std::size_t at) {
      return static_cast<double>(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                                           (static_cast<std::uint8_t>(bytes[at + 1]) << 8)));
    };
    const double sample = (s16(start + 4 * i) + s16(start + 4 * i + 2)) * 0.5 / 32768.0;
    // The window spans n and not count, so a short read is cut off before the window has fallen
    // back to zero. Spanning count instead would change the levels of short reads.
    x[i] = sample * (0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(n)));
  }
  const double bin = static_cast<double>(rate) / static_cast<double>(n);
  const auto& c = spectrum_band_centres;
  SpectrumLevels out{};
  for (std::size_t m = 0; m < kSoundSpectrumBands; ++m) {
    // Neighbouring bands meet at the geometric mean of their centres. The first band starts at 20
    // Hz, and band 23 ends at half the rate without reading a centre after its own.
    const double lower = m == 0 ? 20.0 : std::sqrt(double{c[m - 1]} * c[m]);
    const double upper = m == 23 ? rate / 2.0 : std::sqrt(double{c[m]} * c[m + 1]);
    const std::size_t lo = std::max<std::size_t>(static_cast<std::size_t>(std::floor(lower / bin)), 1);
    // The range is widened to at least one bin, then capped at n / 2. A band that starts above
    // half the rate gets hi below lo, so the loop does not run and its energy stays 0.
    const std::size_t hi = std::min(std::max(static_cast<std::size_t>(std::ceil(upper / bin)), lo), n / 2);
    double energy = 0;
    for (std::size_t k = lo; k <= hi; ++k) {
      std::complex<double> sum = 0;
      // Taking k * t modulo n drops whole turns only, so the angle stays small and exact without
      // changing the result.
      for (std::size_t t = 0; t < n; ++t)
        sum += x[t] * std::polar(1.0, -2 * kPi * static_cast<double>(k * t % n) / static_cast<double>(n));
      energy += std::norm(sum);
    }
    // The Hann window halves the amplitude, so a full-scale sine centred on a bin has magnitude n
    // / 4 there; the factor 4 / n brings that back to 1.
    const double amplitude = 4 * std::sqrt(energy) / static_cast<double>(n);
    // Maps -60..0 dB to 0..1: amplitude 0.1 is -20 dB and gives 40 / 60 = 0.67. The floor of 1e-6
    // keeps log10 away from zero, and its -120 dB clamps to 0.
    out[m] = static_cast<float>(std::clamp((20 * std::log10(std::max(amplitude, 1e-6)) + 60) / 60, 0.0, 1.0));
  }
  return out;
}

TEST(SoundSpectrum, FramesAreTakenFromTheReadsEnd) {
  struct Row {
    std::size_t bytes, offset, count, n;
  };
  // In the last row 8195 bytes hold 2048 whole frames and 3 stray bytes, so the offset is 3
  // although the byte count is odd.
  for (const Row& r : {Row{16384, 8192, 2048, 2048}, Row{1000, 0, 250, 256}, Row{1002, 2, 250, 256},
                       Row{256, 0, 64, 64}, Row{8195, 3, 2048, 2048}}) {
    const SpectrumFrame f = spectrum_frame(r.bytes);
    EXPECT_EQ(f.offset, r.offset) << r.bytes;
    EXPECT_EQ(f.count, r.count) << r.bytes;
    EXPECT_EQ(f.n, r.n) << r.bytes;
  }
  // Two stray bytes in front of silent frames: grouped from the start they
  // would pair each sample's high byte with the next one's low byte.
  std::string read = std::string("\x7f\x7f", 2) + pcm(250, [](std::size_t) { return 0.0; });
  for (float v : analyse_sound_chunk(read, 48000)) EXPECT_EQ(v, 0.0f);
}

TEST(SoundSpectrum, MatchesADirectTransform) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> noise(-0.3, 0.3);
  // The odd read has 1 + 1200 + 1 = 1202 bytes, so its frames start at byte 2 while the sine
  // starts at byte 1. Both analyses must misread the samples in the same way.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"full read, two tones", pcm(4096,
                                   [](std::size_t i) {
                                     return 0.5 * std::sin(2 * kPi * 440 * i / 48000.0) +
                                            0.2 * std::sin(2 * kPi * 6000 * i / 48000.0);
                                   })},
      {"short read, window over 256", sine(250, 1000, 48000, 0.8)},
      {"odd read grouped from its end", std::string("\x01", 1) + sine(300, 3000, 48000, 0.5) + "\x02"},
      {"noise on a large DC offset", pcm(1024, [&](std::size_t) { return 0.6 + noise(rng); })},
  };
  for (const auto& [name, bytes] : cases) {
    for (std::uint32_t rate : {48000u, 44100u}) {
      const SpectrumLevels got = analyse_sound_chunk(bytes, rate);
      const SpectrumLevels want = reference_levels(bytes, rate);
      for (std::size_t m = 0; m < kSoundSpectrumBands; ++m)
        EXPECT_NEAR(got[m], want[m], 2e-3) << name << " at " << rate << " Hz, band " << m;
    }
  }
}

TEST(SoundSpectrum, LevelsOfKnownSignals) {
  for (std::size_t m : {3u, 12u, 20u}) {
    const auto levels = analyse_sound_chunk(sine(4096, spectrum_band_centres[m], 48000), 48000);
    EXPECT_FLOAT_EQ(levels[m], 1.0f) << "full-scale sine at the centre of band " << m;
  }
  const auto high = analyse_sound_chunk(sine(4096, 20000, 48000), 48000);
  EXPECT_FLOAT_EQ(high[23], 1.0f);
  for (std::size_t m = 0; m < 22; ++m) EXPECT_LT(high[m], 0.3f) << "20 kHz leaks into band " << m;

  std::mt19937 rng(3);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 20; ++round) {
    // Lengths run from 256 to 256 + 255 * 60 = 15556 bytes, on both sides of the 8192 bytes that
    // 2048 frames take.
    std::string bytes(256 + static_cast<std::size_t>(byte(rng)) * 60, '\0');
    for (char& b : bytes) b = static_cast<char>(byte(rng));
    for (float v : analyse_sound_chunk(bytes, round % 2 ? 44100 : 96000)) {
      EXPECT_GE(v, 0.0f);
      EXPECT_LE(v, 1.0f);
    }
  }
}

TEST(SoundSpectrum, BandsBeyondHalfTheRateReadZero) {
  // At 8 kHz the bands from 18 on start above 4 kHz: nothing can land there.
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  const auto levels = analyse_sound_chunk(pcm(2048, [&](std::size_t) { return noise(rng); }), 8000);
  for (std::size_t m = 18; m < kSoundSpectrumBands; ++m) EXPECT_EQ(levels[m], 0.0f) << m;
  EXPECT_GT(levels[17], 0.0f) << "band 17 still reaches below 4 kHz";
}

TEST(SoundSpectrum, RisesAtOnceAndFallsBy078) {
  SpectrumLevels held{};
  held[0] = 1.0f;
  held[1] = 0.2f;
  SpectrumLevels fresh{};
  fresh[1] = 0.9f;
  // The blend updates held in place: a higher fresh level replaces the old one, a lower one lets
  // it fall by the factor 0.78. Two silent steps therefore take 1.0 to 0.78 and then 0.6084.
  blend_spectrum(held, fresh);
  EXPECT_FLOAT_EQ(held[0], 0.78f);
  EXPECT_FLOAT_EQ(held[1], 0.9f);
  const SpectrumLevels silence = analyse_sound_chunk(std::string(4096, '\0'), 48000);
  blend_spectrum(held, silence);
  EXPECT_FLOAT_EQ(held[0], 0.78f * 0.78f);
  EXPECT_FLOAT_EQ(held[2], 0.0f);
}

}  // namespace
}  // namespace vtl
