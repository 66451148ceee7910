/*
 * Turns one read of raw stereo sound into 24 band levels and smooths them between reads.
 * analyse_sound_chunk takes its frame range from spectrum_frame, mixes and windows the samples
 * into Bins, runs the transform in place and sums the bin energy under each band. blend_spectrum
 * then merges such a result into levels the caller keeps. No state is held between calls here.
 */
#include "audio/sound_bands.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vtl {

const std::array<float, kSoundSpectrumBands> spectrum_band_centres = {
    40, 55, 75, 100, 130, 170, 220, 290, 380, 500, 650, 850,
    1100, 1450, 1900, 2500, 3300, 4300, 5600, 7300, 9500, 12000, 15000, 18000};

// A read of 10000 bytes holds 2500 frames, so the last 2048 are taken from offset 1808 with n =
// 2048. A read of 1002 bytes gives 250 frames from offset 2 and n = 256; the unused tail of the
// transform stays zero.
SpectrumFrame spectrum_frame(std::size_t bytes) {
  SpectrumFrame f;
  f.count = std::min(bytes / 4, kMaxSpectrumFrames);
  f.offset = bytes - 4 * f.count;
  f.n = 1;
  while (f.n < f.count) f.n <<= 1;
  return f;
}

namespace {

// Real and imaginary parts in two arrays: packing pairs of floats into
// complex values costs more than the arithmetic here.
struct Bins {
  std::vector<float> re, im;
  explicit Bins(std::size_t n) : re(n), im(n) {}
};

// Radix-2 transform; the length must be a power of two, which spectrum_frame provides.
void fft_in_place(Bins& x) {
  const std::size_t n = x.re.size();
  // j counts in bit-reversed order by carrying from the top bit down: for n = 8 it runs 4, 2, 6, 1
  // and so on. Swapping only when i < j keeps a pair from being swapped back.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) {
      std::swap(x.re[i], x.re[j]);
      std::swap(x.im[i], x.im[j]);
    }
  }
  constexpr float kTwoPi = 6.2831855f;
  // The running twiddle is the same in every block of a stage: it is
  // stepped once per stage (the same products, in the same order) and the
  // blocks then read it, instead of each block repeating the chain.
  std::vector<float> wr(n / 2), wi(n / 2);
  float* re = x.re.data();
  float* im = x.im.data();
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const float angle = -kTwoPi / static_cast<float>(len);
    const float c = std::cos(angle), sn = std::sin(angle);
    const std::size_t half = len / 2;
    float rr = 1.0f, ri = 0.0f;
    for (std::size_t k = 0; k < half; ++k) {
      wr[k] = rr;
      wi[k] = ri;
      // The old rr is still needed for ri on the next line, so the new real part waits in nr.
      const float nr = rr * c - ri * sn;
      ri = rr * sn + ri * c;
      rr = nr;
    }
    for (std::size_t start = 0; start < n; start += len) {
      float* ar = re + start;
      float* ai = im + start;
      float* br = ar + half;
      float* bi = ai + half;
      for (std::size_t k = 0; k < half; ++k) {
        const float tr = wr[k] * br[k] - wi[k] * bi[k];
        const float ti = wr[k] * bi[k] + wi[k] * br[k];
        br[k] = ar[k] - tr;
        bi[k] = ai[k] - ti;
        ar[k] = ar[k] + tr;
        ai[k] = ai[k] + ti;
      }
    }
  }
}

std::int16_t le16(const char* p) {
  // Going through unsigned bytes stops a negative char from sign-extending into the other half.
  const auto lo = static_cast<std::uint8_t>(p[0]);
  const auto hi = static_cast<std::uint8_t>(p[1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

}  // namespace

SpectrumLevels analyse_sound_chunk(std::string_view bytes, std::uint32_t rate) {
  SpectrumLevels levels{};
  const SpectrumFrame f = spectrum_frame(bytes.size());
  if (f.count == 0 || rate == 0) return levels;
  constexpr float kTwoPi = 6.2831855f;
  const float n_f = static_cast<float>(f.n);
  Bins x(f.n);
  const char* p = bytes.data() + f.offset;
  for (std::size_t i = 0; i < f.count; ++i, p += 4) {
    const float sample = (static_cast<float>(le16(p)) + static_cast<float>(le16(p + 2))) * 0.5f * (1.0f / 32768.0f);
    const float window = 0.5f - 0.5f * std::cos(kTwoPi * static_cast<float>(i) / n_f);
    x.re[i] = sample * window;
  }
  fft_in_place(x);

  const float rate_f = static_cast<float>(rate);
  const float bin = rate_f / n_f;
  const std::size_t highest = f.n / 2;
  const auto& c = spectrum_band_centres;
  for (std::size_t m = 0; m < kSoundSpectrumBands; ++m) {
    // Inner edges are geometric means of neighbouring centres, such as sqrt(40 * 55), about 46.9
    // Hz.
    const float lower = m == 0 ? 20.0f : std::sqrt(c[m - 1] * c[m]);
    const float upper = m == kSoundSpectrumBands - 1 ? rate_f / 2.0f : std::sqrt(c[m] * c[m + 1]);
    const float a = std::max(std::floor(lower / bin), 0.0f);
    // Bin 0 is the constant offset and is left out. At 48000 Hz and n = 2048 a bin is 23.4 Hz
    // wide, so the first band covers bins 1 to 3.
    const std::size_t lo = std::max<std::size_t>(static_cast<std::size_t>(a), 1);
    const std::size_t b = static_cast<std::size_t>(std::max(std::ceil(upper / bin), 0.0f));
    const std::size_t hi = std::min(std::max(b, lo), highest);
    // lo above the highest bin leaves the range empty: the band reads 0.
    float energy = 0.0f;
    for (std::size_t k = lo; k <= hi; ++k) energy += x.re[k] * x.re[k] + x.im[k] * x.im[k];
    // The window halves the average amplitude and a sine splits between two mirrored bins, so a
    // full-scale sine peaks at n / 4; the factor 4 / n brings that to 1.
    const float amplitude = 4.0f * std::sqrt(energy) / n_f;
    const float db = 20.0f * std::log10(std::max(amplitude, 0.000001f));
    // An amplitude of 0.1 is -20 dB and gives 40 / 60, about 0.67.
    levels[m] = std::clamp((db + 60.0f) / 60.0f, 0.0f, 1.0f);
  }
  return levels;
}

void blend_spectrum(SpectrumLevels& held, const SpectrumLevels& fresh) {
  constexpr float kFall = 0.78f;
  for (std::size_t i = 0; i < kSoundSpectrumBands; ++i)
    held[i] = held[i] < fresh[i] ? fresh[i] : held[i] * kFall + fresh[i] * (1.0f - kFall);
}

}  // namespace vtl
