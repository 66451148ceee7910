#pragma once
// The deck's own 24-band spectrum of the computer's sound, computed from
// each read of the raw stream (2-channel s16le) on the reader's thread.
#include <array>
#include <cstdint>
#include <string_view>

namespace vtl {

inline constexpr std::size_t kSoundSpectrumBands = 24;
using SpectrumLevels = std::array<float, kSoundSpectrumBands>;

// Band centres in Hz, lowest first.
extern const std::array<float, kSoundSpectrumBands> spectrum_band_centres;

// Reads shorter than this, or rates under kMinSpectrumRate, are not analysed.
inline constexpr std::size_t kMinSpectrumBytes = 256;
inline constexpr std::uint32_t kMinSpectrumRate = 8000;
inline constexpr std::size_t kMaxSpectrumFrames = 2048;

// The frames analysed and the transform length for a read of `bytes`.
struct SpectrumFrame {
  std::size_t offset = 0;  // first analysed byte: frames are grouped from the read's end
  std::size_t count = 0;   // frames analysed
  std::size_t n = 0;       // transform length, a power of two
};
SpectrumFrame spectrum_frame(std::size_t bytes);

// Levels 0..1 (-60 dB..0 dB) of the last frames of one read. A band whose
// bin range is empty (its lower edge above half the rate) is 0.
SpectrumLevels analyse_sound_chunk(std::string_view bytes, std::uint32_t rate);

// Rise at once, fall smoothly by 0.78 per update.
void blend_spectrum(SpectrumLevels& held, const SpectrumLevels& fresh);

}  // namespace vtl
