#pragma once
// The ways a drawn frame can reach the window, and which one the window
// takes. Where the window system can show a part of the back buffer and
// leaves the buffer as it was, a partial frame is drawn straight into it and
// only its rectangle is sent; elsewhere the last picture is kept in an
// offscreen buffer and copied over whole.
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

}  // namespace vtl
