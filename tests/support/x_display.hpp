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

// A window manager on the display that maximizes every window it takes
// under a title bar, as soon as it takes it (matchbox-window-manager); it
// takes the windows already there when it starts. Up once running() (it
// may be missing), why() says why not.
class WindowManager {
 public:
  explicit WindowManager(const std::string& display);
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  bool running() const { return why_.empty(); }
  const std::string& why() const { return why_; }
  static bool installed();

 private:
  int pid_ = -1;
  std::string why_;
};

// Where the X11 window lies on the screen, its size, whether a window
// manager framed it (its parent is not the root) and whether it is shown.
struct XPlace {
  int x = 0, y = 0, width = 0, height = 0;
  bool framed = false;
  bool viewable = false;
};
std::optional<XPlace> x_window_place(SDL_Window* window);

// Whether X events came in on the window's connection that SDL has not
// taken yet.
bool x_events_waiting(SDL_Window* window);

// What the X server shows in the window, RGB rows top to bottom; none when
// the window is not an X11 one or not shown.
std::optional<std::vector<std::uint8_t>> x_window_rgb(SDL_Window* window);

// Resizes the X11 window from outside, as a window manager or xdotool's
// windowsize does; false when the window is not an X11 one.
bool x_resize_window(SDL_Window* window, int width, int height);

// The first value of a 32-bit CARDINAL property of the X11 window; none
// when it is not set (or the window is not an X11 one).
std::optional<long> x_window_cardinal(SDL_Window* window, const char* property);

}  // namespace vtl::test
