/*
 * Reads a module grid by trying the eight masks in turn. Each try walks the data modules in the
 * zigzag order of the standard, packs the unmasked bits into codewords, undoes the block
 * interleaving and parses one byte-mode segment. Tries that do not parse are dropped, so the
 * result may hold no text, one or several, in mask order.
 */
#include "support/qr_read.hpp"

#include <array>
#include <cstdint>

namespace vtl::test {
namespace {

using Grid = std::vector<std::vector<bool>>;

// Alignment pattern centres for versions 2..6 (one pattern each).
int alignment_centre(int version) { return version < 2 ? -1 : 4 * version + 10; }

// Finder patterns with separators and format areas, timing lines, the
// alignment pattern and the dark module: everything that is not data.
bool is_function(int version, int size, int r, int c) {
  if (r <= 8 && c <= 8) return true;
  if (r <= 8 && c >= size - 8) return true;
  // This corner also takes in the dark module at row size - 8, column 8.
  if (r >= size - 8 && c <= 8) return true;
  if (r == 6 || c == 6) return true;
  // Version 2 has its centre at 18, so rows and columns 16 to 20 are skipped.
  const int a = alignment_centre(version);
  if (a > 0 && r >= a - 2 && r <= a + 2 && c >= a - 2 && c <= a + 2) return true;
  return false;
}

// True where the mask flips a module; the reader undoes it by comparing with !=.
bool mask_bit(int mask, int r, int c) {
  switch (mask) {
    case 0: return (r + c) % 2 == 0;
    case 1: return r % 2 == 0;
    case 2: return c % 3 == 0;
    case 3: return (r + c) % 3 == 0;
    case 4: return (r / 2 + c / 3) % 2 == 0;
    // Without an outer % 2, both remainders must be zero, so r * c has to be a multiple of 6.
    case 5: return (r * c) % 2 + (r * c) % 3 == 0;
    case 6: return ((r * c) % 2 + (r * c) % 3) % 2 == 0;
    default: return ((r + c) % 2 + (r * c) % 3) % 2 == 0;
  }
}

// Level M: (blocks, data codewords per block), versions 1..6.
constexpr std::array<std::pair<int, int>, 6> kBlocksM = {{{1, 16}, {1, 28}, {1, 44}, {2, 32}, {2, 43}, {4, 27}}};

std::optional<std::string> read_with_mask(const Grid& g, int version, int mask) {
  const int size = static_cast<int>(g.size());
  std::vector<bool> bits;
  bool upward = true;
  for (int right = size - 1; right > 0; right -= 2) {
    // Stepping over column 6 shifts the remaining pairs to 5-4, 3-2 and 1-0.
    if (right == 6) right = 5;  // the vertical timing line
    for (int step = 0; step < size; ++step) {
      const int r = upward ? size - 1 - step : step;
      for (int c : {right, right - 1})
        if (!is_function(version, size, r, c)) bits.push_back(g[r][c] != mask_bit(mask, r, c));
    }
    upward = !upward;
  }
  std::vector<std::uint8_t> codewords;
  // Bits that do not fill a codeword are dropped: version 2 has 359 data modules, which make 44
  // codewords and leave 7 bits.
  for (std::size_t i = 0; i + 8 <= bits.size(); i += 8) {
    std::uint8_t b = 0;
    for (std::size_t k = 0; k < 8; ++k) b = static_cast<std::uint8_t>(b << 1 | bits[i + k]);
    codewords.push_back(b);
  }
  const auto [blocks, per_block] = kBlocksM[static_cast<std::size_t>(version - 1)];
  std::vector<std::uint8_t> data;
  for (int b = 0; b < blocks; ++b)
    for (int i = 0; i < per_block; ++i) {
      // Codewords are stored in turns, one from each block. With two blocks, block 0 owns
      // positions 0, 2, 4 and block 1 owns 1, 3, 5. This simple formula relies on the blocks of a
      // version being equally long, as they are in the table.
      const std::size_t at = static_cast<std::size_t>(i * blocks + b);
      if (at >= codewords.size()) return std::nullopt;
      data.push_back(codewords[at]);
    }
  auto bit = [&](std::size_t i) { return (data[i / 8] >> (7 - i % 8)) & 1; };
  auto take = [&](std::size_t& at, int n) {
    unsigned v = 0;
    for (int k = 0; k < n; ++k) v = v << 1 | static_cast<unsigned>(bit(at++));
    return v;
  };
  std::size_t at = 0;
  if (take(at, 4) != 0b0100) return std::nullopt;  // byte mode
  // Byte mode has an 8-bit length in versions 1 to 9, which covers the versions accepted here.
  const unsigned length = take(at, 8);
  // Keeps the reads below inside data. Version 1 has 128 bits, 12 of them used by now, so a length
  // of up to 14 passes.
  if (at + length * 8 > data.size() * 8) return std::nullopt;
  std::string text;
  for (unsigned i = 0; i < length; ++i) text.push_back(static_cast<char>(take(at, 8)));
  return text;
}

}  // namespace

std::vector<std::string> read_qr_bytes(const Grid& modules) {
  const int size = static_cast<int>(modules.size());
  const int version = (size - 17) / 4;
  // The division rounds, so the size is checked back: 22 gives version 1, whose size is 21, and is
  // refused. Just the row count is tested; each row must be as long as the grid is high.
  if (version < 1 || version > 6 || size != 17 + 4 * version) return {};
  std::vector<std::string> out;
  for (int mask = 0; mask < 8; ++mask)
    if (auto text = read_with_mask(modules, version, mask)) out.push_back(std::move(*text));
  return out;
}

}  // namespace vtl::test
