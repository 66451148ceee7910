/*
 * Computes 24 band levels from a read of raw stereo sound, using a transform over std::complex
 * values. The bytes pass through spectrum_frame for the range, le16 for decoding, a window,
 * fft_in_place and then a sum per band that ends as a 0 to 1 level. blend_spectrum is a separate
 * step on levels the caller holds between reads.
 */
#include "audio/spectrum.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

namespace vtl {

const std::array<float, kSoundSpectrumBands> spectrum_band_centres = {
    40, 55, 75, 100, 130, 170, 220, 290, 380, 500, 650, 850,
    1100, 1450, 1900, 2500, 3300, 4300, 5600, 7300, 9500, 12000, 15000, 18000};

// Counting back from the end drops the oldest bytes: 8195 bytes give 2048 frames from offset 3.
// Under 4 bytes the count is 0 and n stays 1, which analyse_sound_chunk answers with all zeros.
SpectrumFrame spectrum_frame(std::size_t bytes) {
  SpectrumFrame f;
  f.count = std::min(bytes / 4, kMaxSpectrumFrames);
  f.offset = bytes - 4 * f.count;
  f.n = 1;
  while (f.n < f.count) f.n <<= 1;
  return f;
}

namespace {

using Cpx = std::complex<float>;

// Reorders the input by reversed index bits, then merges blocks of 2, 4, 8 and so on up to n. A
// length that is not a power of two would break both steps.
void fft_in_place(std::vector<Cpx>& x) {
  const std::size_t n = x.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  constexpr float kTwoPi = 6.2831855f;
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const float angle = -kTwoPi / static_cast<float>(len);
    const Cpx step(std::cos(angle), std::sin(angle));
    const std::size_t half = len / 2;
    for (std::size_t start = 0; start < n; start += len) {
      // The twiddle restarts at 1 for each block and turns by one step per k, so rounding error
      // does not carry from block to block.
      Cpx w(1.0f, 0.0f);
      for (std::size_t k = 0; k < half; ++k) {
        // Plain products: std::complex's operator* checks for NaN/Inf.
        const Cpx b = x[start + k + half];
        // t is computed before either slot is written, since both results need the old x[start +
        // k].
        const Cpx t(w.real() * b.real() - w.imag() * b.imag(), w.real() * b.imag() + w.imag() * b.real());
        x[start + k + half] = x[start + k] - t;
        x[start + k] = x[start + k] + t;
        w = Cpx(w.real() * step.real() - w.imag() * step.imag(), w.real() * step.imag() + w.imag() * step.real());
      }
    }
  }
}

std::int16_t le16(const char* p) {
  const auto lo = static_cast<std::uint8_t>(p[0]);
  const auto hi = static_cast<std::uint8_t>(p[1]);
  // Bytes 0x00 0x80 combine to 0x8000, which becomes -32768.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

}  // namespace

SpectrumLevels analyse_sound_chunk(std::string_view bytes, std::uint32_t rate) {
  SpectrumLevels levels{};
  const SpectrumFrame f = spectrum_frame(bytes.size());
  if (f.count == 0 || rate == 0) return levels;
  constexpr float kTwoPi = 6.2831855f;
  const float n_f = static_cast<float>(f.n);
  std::vector<Cpx> x(f.n);
  const char* p = bytes.data() + f.offset;
  for (std::size_t i = 0; i < f.count; ++i, p += 4) {
    // The two channels are averaged and scaled to the range -1 to just under 1.
    const float sample = (static_cast<float>(le16(p)) + static_cast<float>(le16(p + 2))) * 0.5f * (1.0f / 32768.0f);
    const float window = 0.5f - 0.5f * std::cos(kTwoPi * static_cast<float>(i) / n_f);
    x[i] = Cpx(sample * window, 0.0f);
  }
  fft_in_place(x);

  const float rate_f = static_cast<float>(rate);
  const float bin = rate_f / n_f;
  const std::size_t highest = f.n / 2;
  const auto& c = spectrum_band_centres;
  for (std::size_t m = 0; m < kSoundSpectrumBands; ++m) {
    const float lower = m == 0 ? 20.0f : std::sqrt(c[m - 1] * c[m]);
    const float upper = m == kSoundSpectrumBands - 1 ? rate_f / 2.0f : std::sqrt(c[m] * c[m + 1]);
    const float a = std::max(std::floor(lower / bin), 0.0f);
    const std::size_t lo = std::max<std::size_t>(static_cast<std::size_t>(a), 1);
    const std::size_t b = static_cast<std::size_t>(std::max(std::ceil(upper / bin), 0.0f));
    // At 44100 Hz and n = 1024 a bin is 43.07 Hz: the first band covers bins 1 to 2, the last 381
    // to 512. Bins above n / 2 only mirror the lower ones for real input.
    const std::size_t hi = std::min(std::max(b, lo), highest);
    // lo above the highest bin leaves the range empty: the band reads 0.
    float energy = 0.0f;
    for (std::size_t k = lo; k <= hi; ++k) energy += x[k].real() * x[k].real() + x[k].imag() * x[k].imag();
    const float amplitude = 4.0f * std::sqrt(energy) / n_f;
    // The floor of 0.000001, or -120 dB, keeps log10 away from zero on silence; the clamp then
    // makes it 0.
    const float db = 20.0f * std::log10(std::max(amplitude, 0.000001f));
    levels[m] = std::clamp((db + 60.0f) / 60.0f, 0.0f, 1.0f);
  }
  return levels;
}

// With 0.5 held and 0.25 fresh, the result is 0.39 + 0.055 = 0.445.
void blend_spectrum(SpectrumLevels& held, const SpectrumLevels& fresh) {
  constexpr float kFall = 0.78f;
  for (std::size_t i = 0; i < kSoundSpectrumBands; ++i)
    held[i] = held[i] < fresh[i] ? fresh[i] : held[i] * kFall + fresh[i] * (1.0f - kFall);
}

}  // namespace vtl
