#pragma once
// A QR code of a text: error correction level M, the smallest version that
// holds it, the text as 8-bit bytes.
#include <optional>
#include <string_view>
#include <vector>

namespace vtl {

struct QrGrid {
  int size = 0;  // modules per side
  std::vector<bool> dark;  // row by row
  bool at(int x, int y) const { return dark[static_cast<std::size_t>(y * size + x)]; }
};

// None when the text does not fit any version (or the encoder fails).
std::optional<QrGrid> qr_encode(std::string_view text);

}  // namespace vtl
