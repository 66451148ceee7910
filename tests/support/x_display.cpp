#include "support/x_display.hpp"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace vtl::test {

namespace {

// Xvfb on PATH or where Debian puts it.
std::string find_xvfb() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin";
  dirs += ":/usr/bin";
  std::size_t at = 0;
  while (at <= dirs.size()) {
    const std::size_t end = dirs.find(':', at);
    const std::string dir = dirs.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const std::string exe = dir + "/Xvfb";
    if (!dir.empty() && ::access(exe.c_str(), X_OK) == 0) return exe;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return {};
}

}  // namespace

XvfbDisplay::XvfbDisplay(int width, int height) {
  const std::string exe = find_xvfb();
  if (exe.empty()) {
    why_ = "Xvfb is not installed (scripts/deps.sh installs it)";
    return;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    why_ = "no pipe for Xvfb's display number";
    return;
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Xvfb picks a free display itself and writes its number to the pipe.
    // It stays as it is when the last client leaves: a window opened while
    // the server resets can wait for its answer for ever.
    if (fds[1] == 3)
      ::fcntl(3, F_SETFD, 0);
    else
      ::dup2(fds[1], 3);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(exe.c_str(), "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp",
            "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    why_ = "cannot start Xvfb";
    return;
  }
  pid_ = pid;
  // The number comes once the server listens; a server that fails closes
  // the pipe.
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[16];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    why_ = "Xvfb did not start";
    return;
  }
  name_ = ":" + number.substr(0, number.find('\n'));
}

XvfbDisplay::~XvfbDisplay() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

namespace {

std::optional<SDL_SysWMinfo> x11_info(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  return info;
}

}  // namespace

bool x_resize_window(SDL_Window* window, int width, int height) {
  const std::optional<SDL_SysWMinfo> info = x11_info(window);
  if (!info) return false;
  XResizeWindow(info->info.x11.display, info->info.x11.window, static_cast<unsigned>(width),
                static_cast<unsigned>(height));
  XFlush(info->info.x11.display);
  return true;
}

std::optional<long> x_window_cardinal(SDL_Window* window, const char* property) {
  const std::optional<SDL_SysWMinfo> info = x11_info(window);
  if (!info) return std::nullopt;
  Display* display = info->info.x11.display;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, info->info.x11.window, XInternAtom(display, property, False), 0, 1,
                                        False, XA_CARDINAL, &type, &format, &items, &after, &data);
  std::optional<long> value;
  // Xlib hands 32-bit items as longs.
  if (status == Success && type == XA_CARDINAL && format == 32 && items >= 1) value = *reinterpret_cast<long*>(data);
  if (data) XFree(data);
  return value;
}

std::optional<std::vector<std::uint8_t>> x_window_rgb(SDL_Window* window) {
  const std::optional<SDL_SysWMinfo> wm = x11_info(window);
  if (!wm) return std::nullopt;
  const SDL_SysWMinfo& info = *wm;
  Display* display = info.info.x11.display;
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(display, info.info.x11.window, &attrs)) return std::nullopt;
  XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(attrs.width),
                            static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(attrs.width) * attrs.height * 3);
  const bool bgrx = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                    image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
  for (int y = 0; y < attrs.height; ++y)
    for (int x = 0; x < attrs.width; ++x) {
      if (bgrx) {
        // The common 24-bit layout read as it lies: XGetPixel a pixel at a
        // time is slow under the sanitizers.
        const auto* p = reinterpret_cast<const std::uint8_t*>(image->data) + y * image->bytes_per_line + x * 4;
        rgb.insert(rgb.end(), {p[2], p[1], p[0]});
        continue;
      }
      const unsigned long px = XGetPixel(image, x, y);
      rgb.push_back(static_cast<std::uint8_t>((px & image->red_mask) >> 16));
      rgb.push_back(static_cast<std::uint8_t>((px & image->green_mask) >> 8));
      rgb.push_back(static_cast<std::uint8_t>(px & image->blue_mask));
    }
  XDestroyImage(image);
  return rgb;
}

}  // namespace vtl::test
