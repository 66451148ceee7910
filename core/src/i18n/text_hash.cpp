/*
 * Hashes a text by folding it eight bytes at a time into a 64-bit state seeded with the process
 * key and the text's length, then mixing the final state so that its high bits reach the low ones
 * too.
 */
#include "i18n/text_hash.hpp"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>

namespace vtl {

namespace {

std::uint64_t fmix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

std::uint64_t process_key() {
  // Drawn once per run: a changed key would make entries already stored in a map unfindable.
  static const std::uint64_t key = [] {
    std::uint64_t k = 0;
    try {
      std::random_device rd;
      k = (std::uint64_t{rd()} << 32) ^ rd();
    } catch (...) {
      // No random source: a clock value still differs between runs, and a
      // text lookup must never fail.
    }
    auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return fmix(k ^ now ^ reinterpret_cast<std::uintptr_t>(&k));
  }();
  return key;
}

}  // namespace

std::size_t SeededTextHash::operator()(std::string_view text) const noexcept {
  constexpr std::uint64_t kMul = 0x9e3779b97f4a7c15ULL;
  std::uint64_t h = process_key() ^ (text.size() * kMul);
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    h = ((h ^ w) * kMul);
    h = (h << 29) | (h >> 35);
  }
  // Up to 7 leftover bytes, padded with zeros; the length in the seed keeps "a" apart from "a\0".
  std::uint64_t tail = 0;
  if (i < text.size()) std::memcpy(&tail, text.data() + i, text.size() - i);
  return static_cast<std::size_t>(fmix(h ^ tail));
}

}  // namespace vtl
