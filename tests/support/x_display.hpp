#pragma once
// A private Xvfb display for window tests that need the X11 window system
// (GLX) instead of SDL's offscreen driver, and the window's picture as the
// X server holds it.
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vtl::test {

class XvfbDisplay {
 public:
  // Starts Xvfb with one screen of `width` x `height` at 24 bits; check
  // running() (Xvfb may be missing), why() says why not.
  XvfbDisplay(int width, int height);
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;
  bool running() const { return !name_.empty(); }
  const std::string& name() const { return name_; }
  const std::string& why() const { return why_; }

 private:
  int pid_ = -1;
  std::string name_;
  std::string why_;
};

// What the X server shows in the window, RGB rows top to bottom; none when
// the window is not an X11 one.
std::optional<std::vector<std::uint8_t>> x_window_rgb(SDL_Window* window);

// Resizes the X11 window from outside, as a window manager or xdotool's
// windowsize does; false when the window is not an X11 one.
bool x_resize_window(SDL_Window* window, int width, int height);

// The first value of a 32-bit CARDINAL property of the X11 window; none
// when it is not set (or the window is not an X11 one).
std::optional<long> x_window_cardinal(SDL_Window* window, const char* property);

}  // namespace vtl::test
