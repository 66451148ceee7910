/*
 * Starts and stops helper X programs as child processes, and reads or changes an SDL window
 * through Xlib. Both constructors take the same path: find the program, fork and exec it, then
 * wait up to 30 seconds for a sign that it is up; a failure leaves a reason text instead of
 * throwing. The destructors end the child and reap it. The window functions first get SDL's own X
 * connection and window id from one helper, and give an empty or false result when there is none.
 */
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

// A program on PATH or where Debian puts it.
std::string find_program(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin";
  // The fallback goes last, so PATH wins: "/a:/b" is searched as "/a", "/b", "/usr/bin".
  dirs += ":/usr/bin";
  std::size_t at = 0;
  while (at <= dirs.size()) {
    const std::size_t end = dirs.find(':', at);
    const std::string dir = dirs.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const std::string exe = dir + "/" + name;
    // An empty part, as in "/a::/b", is skipped; it would otherwise look for the program in the
    // root directory.
    if (!dir.empty() && ::access(exe.c_str(), X_OK) == 0) return exe;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return {};
}

}  // namespace

XvfbDisplay::XvfbDisplay(int width, int height) {
  const std::string exe = find_program("Xvfb");
  if (exe.empty()) {
    why_ = "Xvfb is not installed (scripts/deps.sh installs it)";
    return;
  }
  int fds[2];
  // Both ends close on exec, so the server keeps just descriptor 3. dup2 makes a copy without that
  // flag; when the write end already is 3, the flag has to be cleared by hand, since dup2 onto
  // itself would leave it set.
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
    // Reached only when exec failed. _exit skips the exit handlers and buffered output that the
    // fork copied from the test process.
    _exit(127);
  }
  ::close(fds[1]);
  // With the parent's write end closed above, a server that dies closes the last one, and the read
  // loop below sees end of file instead of waiting out the deadline.
  if (pid < 0) {
    ::close(fds[0]);
    why_ = "cannot start Xvfb";
    return;
  }
  // Kept even if the wait below fails, so that the destructor still ends the child.
  pid_ = pid;
  // The number comes once the server listens; a server that fails closes
  // the pipe.
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The number may arrive in pieces and only the newline proves it whole: "1" followed by "2\n" is
  // display 12, not 1.
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    // Waking every 100 ms lets the loop look at its deadline; a poll cut short by a signal is
    // simply tried again.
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
  // "99\n" becomes ":99". A non-empty name is what running() tests, so it is set only once the
  // number is complete.
  name_ = ":" + number.substr(0, number.find('\n'));
}

XvfbDisplay::~XvfbDisplay() {
  // Without a child there must be no kill: a pid of -1 would signal every process this user may
  // signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

bool WindowManager::installed() { return !find_program("matchbox-window-manager").empty(); }

WindowManager::WindowManager(const std::string& display) {
  const std::string exe = find_program("matchbox-window-manager");
  if (exe.empty()) {
    why_ = "matchbox-window-manager is not installed (scripts/deps.sh installs it)";
    return;
  }
  Display* d = XOpenDisplay(display.c_str());
  if (!d) {
    why_ = "cannot open " + display;
    return;
  }
  // The manager says it is up by this property of the root; one that ran
  // before on the display left its own.
  const Window root = DefaultRootWindow(d);
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  XDeleteProperty(d, root, check);
  // Xlib only queues the delete. The round trip has the old mark gone before the new manager
  // starts; otherwise the loop below could take the old one for the new, or the delete could wipe
  // the new one.
  XSync(d, False);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(exe.c_str(), "matchbox-window-manager", "-display", display.c_str(), "-use_titlebar", "yes",
            "-use_cursor", "no", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Set beforehand, because running() means an empty reason: only the property's appearance clears
  // it, so a timeout or an early exit leaves the text in place.
  why_ = pid < 0 ? "cannot start matchbox-window-manager" : "matchbox-window-manager did not come up";
  if (pid > 0) pid_ = pid;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, root, check, 0, 1, False, XA_WINDOW, &type, &format, &items, &after, &data);
    if (data) XFree(data);
    // A property that is missing or of another type reports no items.
    if (items > 0) {
      why_.clear();
      break;
    }
    int status = 0;
    // A manager that has already exited is reaped here. Its pid is then forgotten, as the system
    // may reuse the number and the destructor must not signal a stranger.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      break;
    }
    ::usleep(10'000);
  }
  XCloseDisplay(d);
}

WindowManager::~WindowManager() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

namespace {

// The display inside the result belongs to SDL: callers may send requests on it but must not close
// it.
std::optional<SDL_SysWMinfo> x11_info(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL reads the version to know which layout the caller expects, so it has to be set before the
  // call.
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
  // Without the flush the request could sit in Xlib's buffer. Nothing here waits for the new size,
  // so callers have to watch for it.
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
  // Offset 0 and length 1 count 32-bit units, so just the first value is asked for.
  const int status = XGetWindowProperty(display, info->info.x11.window, XInternAtom(display, property, False), 0, 1,
                                        False, XA_CARDINAL, &type, &format, &items, &after, &data);
  std::optional<long> value;
  // Xlib hands 32-bit items as longs.
  if (status == Success && type == XA_CARDINAL && format == 32 && items >= 1) value = *reinterpret_cast<long*>(data);
  if (data) XFree(data);
  return value;
}

std::optional<XPlace> x_window_place(SDL_Window* window) {
  const std::optional<SDL_SysWMinfo> info = x11_info(window);
  if (!info) return std::nullopt;
  Display* display = info->info.x11.display;
  const Window xw = info->info.x11.window;
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(display, xw, &attrs)) return std::nullopt;
  Window root = 0, parent = 0, child = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, xw, &root, &parent, &children, &count)) return std::nullopt;
  if (children) XFree(children);
  XPlace place;
  // The attributes' own x and y are relative to the parent, which under a frame is not the screen;
  // translating the window's corner to the root is right in both cases.
  XTranslateCoordinates(display, xw, root, 0, 0, &place.x, &place.y, &child);
  place.width = attrs.width;
  place.height = attrs.height;
  place.framed = parent != root;
  // Viewable also needs every ancestor mapped, so a mapped window inside an unmapped frame counts
  // as not shown.
  place.viewable = attrs.map_state == IsViewable;
  return place;
}

bool x_events_waiting(SDL_Window* window) {
  const std::optional<SDL_SysWMinfo> info = x11_info(window);
  // QueuedAlready counts what Xlib has already read and neither reads the socket nor flushes, so
  // asking does not change the queue.
  return info && XEventsQueued(info->info.x11.display, QueuedAlready) > 0;
}

std::optional<std::vector<std::uint8_t>> x_window_rgb(SDL_Window* window) {
  const std::optional<SDL_SysWMinfo> wm = x11_info(window);
  if (!wm) return std::nullopt;
  const SDL_SysWMinfo& info = *wm;
  Display* display = info.info.x11.display;
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(display, info.info.x11.window, &attrs)) return std::nullopt;
  // A window that a window manager unmapped a moment ago has no picture;
  // Xlib's own handler would end the process for it.
  const XErrorHandler before = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XImage* image = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(attrs.width),
                            static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap);
  // XGetImage waits for the server's answer, so its error has reached the handler by now and the
  // old one can return. The handler is process-wide and must not stay replaced.
  XSetErrorHandler(before);
  if (!image) return std::nullopt;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(attrs.width) * attrs.height * 3);
  const bool bgrx = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xFF0000 &&
                    image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
  std::uint8_t* out = rgb.data();
  for (int y = 0; y < attrs.height; ++y)
    for (int x = 0; x < attrs.width; ++x, out += 3) {
      if (bgrx) {
        // The common 24-bit layout read as it lies: XGetPixel a pixel at a
        // time is slow under the sanitizers.
        const auto* p = reinterpret_cast<const std::uint8_t*>(image->data) + y * image->bytes_per_line + x * 4;
        // Bytes lie as blue, green, red, unused: 0xFF8800 is stored as 00 88 FF and comes out as
        // FF 88 00.
        out[0] = p[2];
        out[1] = p[1];
        out[2] = p[0];
        continue;
      }
      const unsigned long px = XGetPixel(image, x, y);
      // XGetPixel evens out byte order and pixel size; the shifts count on red starting at bit 16
      // and green at bit 8.
      out[0] = static_cast<std::uint8_t>((px & image->red_mask) >> 16);
      out[1] = static_cast<std::uint8_t>((px & image->green_mask) >> 8);
      out[2] = static_cast<std::uint8_t>(px & image->blue_mask);
    }
  XDestroyImage(image);
  return rgb;
}

}  // namespace vtl::test
