/*
 * Finds the GLX drawable behind the current context and copies rectangles of its back buffer to
 * the window. of_current_context() hands out an object only when every check passed, so copy() and
 * size() use the stored handles without testing them again.
 */
#include "app/present/glx_window.hpp"

#include <GL/gl.h>
#include <GL/glx.h>

#include <string_view>

namespace vtl {

namespace {

// Compares whole names between spaces, so a longer name that merely starts with the token is no
// match. A null list has no tokens.
bool has_token(const char* list, std::string_view token) {
  if (!list) return false;
  std::string_view rest(list);
  while (!rest.empty()) {
    const auto end = rest.find(' ');
    if (rest.substr(0, end) == token) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

std::optional<GlxWindow> GlxWindow::of_current_context() {
  if (!glXGetCurrentContext()) return std::nullopt;
  Display* display = glXGetCurrentDisplay();
  const GLXDrawable drawable = glXGetCurrentDrawable();
  if (!display || !drawable) return std::nullopt;
  // The extension string is asked first because glXGetProcAddressARB may return a non-null pointer
  // even for a function the display does not support.
  if (!has_token(glXQueryExtensionsString(display, DefaultScreen(display)), "GLX_MESA_copy_sub_buffer"))
    return std::nullopt;
  const auto fn = reinterpret_cast<PFNGLXCOPYSUBBUFFERMESAPROC>(
      glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
  if (!fn) return std::nullopt;
  GlxWindow out;
  out.display_ = display;
  out.drawable_ = drawable;
  out.copy_ = reinterpret_cast<CopyFn>(fn);
  return out;
}

void GlxWindow::copy(const PixelArea& area) const {
  if (area.empty()) return;
  reinterpret_cast<PFNGLXCOPYSUBBUFFERMESAPROC>(copy_)(static_cast<Display*>(display_), drawable_, area.x0, area.y0,
                                                        area.x1 - area.x0, area.y1 - area.y0);
}

std::pair<int, int> GlxWindow::size() const {
  // Both stay 0 if the query writes nothing, which callers read as an unknown size.
  unsigned int w = 0, h = 0;
  glXQueryDrawable(static_cast<Display*>(display_), drawable_, GLX_WIDTH, &w);
  glXQueryDrawable(static_cast<Display*>(display_), drawable_, GLX_HEIGHT, &h);
  return {static_cast<int>(w), static_cast<int>(h)};
}

}  // namespace vtl
