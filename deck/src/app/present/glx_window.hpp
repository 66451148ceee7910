#pragma once
// The current context's GLX window where a rectangle of its back buffer can
// be sent to the window alone (GLX_MESA_copy_sub_buffer), and the size GLX
// has for it.
#include "app/frame_damage.hpp"

#include <optional>
#include <utility>

namespace vtl {

class GlxWindow {
 public:
  // None under EGL (Wayland, SDL's offscreen driver) or where the display
  // does not offer the copy.
  static std::optional<GlxWindow> of_current_context();
  // GL window coordinates: rows from the bottom.
  void copy(const PixelArea& area) const;
  // Width and height as GLX has the drawable; 0 × 0 when it does not say.
  std::pair<int, int> size() const;

 private:
  using CopyFn = void (*)(void* display, unsigned long drawable, int x, int y, int width, int height);
  void* display_ = nullptr;
  unsigned long drawable_ = 0;
  CopyFn copy_ = nullptr;
};

}  // namespace vtl
