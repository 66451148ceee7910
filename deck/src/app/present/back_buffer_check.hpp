#pragma once
// Whether the back buffer keeps its pixels over a present and between
// frames, which no extension promises: a digest of the buffer read after a
// present is compared with one read before the next frame is drawn. Until it
// matched once, frames drawn into the back buffer are whole.
#include <cstdint>
#include <optional>

namespace vtl {

class BackBufferCheck {
 public:
  // The buffer was seen to keep its pixels.
  bool kept() const { return kept_; }
  // After a present that leaves the buffer as drawn: its digest, unless it
  // was seen to keep its pixels already.
  void after_present(int width, int height);
  // Before the next frame is drawn: false when the buffer lost its pixels,
  // none when nothing was to be compared (no digest, or another size).
  std::optional<bool> before_draw(int width, int height);
  // The buffer may be another one now (after a swap): seen again from the
  // start.
  void again();

 private:
  bool kept_ = false;
  bool pending_ = false;
  std::uint64_t digest_ = 0;
  int w_ = 0, h_ = 0;
};

// A digest of the bound framebuffer's pixels, read a strip at a time.
std::uint64_t framebuffer_digest(int width, int height);

}  // namespace vtl
