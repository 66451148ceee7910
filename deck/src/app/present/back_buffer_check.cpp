/*
 * Runs a two-step test: after_present stores a digest with its size, and the next before_draw uses
 * it up in one comparison. A match ends the costly reading until again() is called.
 */
#include "app/present/back_buffer_check.hpp"

#include "app/frame_damage.hpp"

#include <SDL_opengl.h>

#include <algorithm>
#include <vector>

namespace vtl {

void BackBufferCheck::after_present(int width, int height) {
  if (kept_) return;
  digest_ = framebuffer_digest(width, height);
  w_ = width;
  h_ = height;
  pending_ = true;
}

std::optional<bool> BackBufferCheck::before_draw(int width, int height) {
  if (!pending_) return std::nullopt;
  // Cleared before the size test, so a digest taken at another size is not compared later.
  pending_ = false;
  if (width != w_ || height != h_) return std::nullopt;
  kept_ = framebuffer_digest(width, height) == digest_;
  return kept_;
}

void BackBufferCheck::again() {
  kept_ = false;
  pending_ = false;
}

std::uint64_t framebuffer_digest(int width, int height) {
  constexpr int kStrip = 32;
  std::vector<unsigned char> rows(static_cast<std::size_t>(std::max(width, 0)) * kStrip * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  ByteDigest d;
  // The last strip may be short: 100 rows are read as 32, 32, 32 and 4.
  for (int y = 0; y < height; y += kStrip) {
    const int n = std::min(kStrip, height - y);
    glReadPixels(0, y, width, n, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    d.mix(rows.data(), static_cast<std::size_t>(width) * n * 4);
  }
  return d.h;
}

}  // namespace vtl
