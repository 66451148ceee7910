#pragma once
// How a drawn frame reaches the window. Where the window system can show a
// part of the back buffer and leaves the buffer as it was, a partial frame
// is drawn straight into it and only its rectangle is sent; elsewhere the
// last picture is kept in an offscreen buffer and copied over whole.
#include <cstdint>
#include <optional>

namespace vtl {

enum class PresentWay {
  // The changed rectangle drawn into the back buffer and copied to the
  // window alone (GLX_MESA_copy_sub_buffer); the buffer is never swapped.
  copy_sub_buffer,
  // The picture kept in a framebuffer object, copied to the back buffer and
  // swapped whole every frame.
  kept_frame,
  // Every frame drawn whole and swapped (VTL_WHOLE_REDRAW).
  whole,
};

const char* present_way_name(PresentWay way);

// How the window's frames reach it, chosen when it opened (kept_frame before
// that); from the UI thread.
PresentWay window_present_way();

// The way from what the environment forces (VTL_WHOLE_REDRAW,
// VTL_KEPT_FRAME, any value) and what the driver offers.
PresentWay choose_present_way(bool force_whole, bool force_kept, bool copy_offered);

// Copies a rectangle of the current context's back buffer to its window
// (GLX). Only made where the current context is a GLX one whose display
// offers GLX_MESA_copy_sub_buffer.
class SubBufferCopy {
 public:
  static std::optional<SubBufferCopy> of_current_context();
  // GL window coordinates: rows from the bottom.
  void copy(int x, int y, int width, int height) const;

 private:
  using CopyFn = void (*)(void* display, unsigned long drawable, int x, int y, int width, int height);
  void* display_ = nullptr;
  unsigned long drawable_ = 0;
  CopyFn copy_ = nullptr;
};

// A digest of the bound framebuffer's pixels, read a strip at a time: to
// see whether the back buffer still holds what was drawn into it.
std::uint64_t framebuffer_digest(int width, int height);

}  // namespace vtl
