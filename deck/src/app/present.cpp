/*
 * Settles how frames are presented and provides the partial copy that one of the ways needs.
 * of_current_context succeeds only when a GLX context is current, its extension list has the name
 * and the entry point is found. The object keeps the display and drawable found at that moment,
 * and copy sends its rectangles to that drawable.
 */
#include "app/present.hpp"

#include "app/frame_damage.hpp"

#include <GL/gl.h>
#include <GL/glx.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace vtl {

const char* present_way_name(PresentWay way) {
  switch (way) {
    case PresentWay::copy_sub_buffer: return "copy_sub_buffer";
    case PresentWay::kept_frame: return "kept_frame";
    case PresentWay::whole: return "whole";
  }
  return "?";
}

PresentWay choose_present_way(bool force_whole, bool force_kept, bool copy_offered) {
  // Whole wins when both are forced.
  if (force_whole) return PresentWay::whole;
  if (force_kept || !copy_offered) return PresentWay::kept_frame;
  return PresentWay::copy_sub_buffer;
}

namespace {

bool has_token(const char* list, std::string_view token) {
  if (!list) return false;
  std::string_view rest(list);
  while (!rest.empty()) {
    const auto end = rest.find(' ');
    // Whole words are compared, so a longer name that merely begins with the token does not match.
    if (rest.substr(0, end) == token) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

std::optional<SubBufferCopy> SubBufferCopy::of_current_context() {
  // Under EGL (Wayland, SDL's offscreen driver) no GLX context is current.
  if (!glXGetCurrentContext()) return std::nullopt;
  Display* display = glXGetCurrentDisplay();
  const GLXDrawable drawable = glXGetCurrentDrawable();
  if (!display || !drawable) return std::nullopt;
  if (!has_token(glXQueryExtensionsString(display, DefaultScreen(display)), "GLX_MESA_copy_sub_buffer"))
    return std::nullopt;
  // The extension list is checked first because glXGetProcAddressARB may return a pointer even for
  // an unsupported function.
  const auto fn = reinterpret_cast<PFNGLXCOPYSUBBUFFERMESAPROC>(
      glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
  if (!fn) return std::nullopt;
  SubBufferCopy out;
  out.display_ = display;
  out.drawable_ = drawable;
  out.copy_ = reinterpret_cast<CopyFn>(fn);
  return out;
}

void SubBufferCopy::copy(int x, int y, int width, int height) const {
  if (width <= 0 || height <= 0) return;
  // Cast back to its real type, since a call through the stored type would be undefined.
  reinterpret_cast<PFNGLXCOPYSUBBUFFERMESAPROC>(copy_)(static_cast<Display*>(display_), drawable_, x, y, width,
                                                        height);
}

std::uint64_t framebuffer_digest(int width, int height) {
  constexpr int kStrip = 32;
  // Room for one strip of RGBA rows, reused by each read: 1280 × 32 × 4 = 163840 bytes at a width
  // of 1280.
  std::vector<unsigned char> rows(static_cast<std::size_t>(std::max(width, 0)) * kStrip * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  ByteDigest d;
  for (int y = 0; y < height; y += kStrip) {
    const int n = std::min(kStrip, height - y);
    glReadPixels(0, y, width, n, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    d.mix(rows.data(), static_cast<std::size_t>(width) * n * 4);
  }
  return d.h;
}

}  // namespace vtl
