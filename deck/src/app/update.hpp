#pragma once
// update_frame: the per-frame operation, and the plain rules it is made of.
#include <chrono>
#include <optional>
#include <string>

#include "app/toast.hpp"
#include "theme/palette.hpp"

namespace vtl {

struct DeckApp;
using FrameInstant = std::chrono::steady_clock::time_point;

// More than 21600 s since the last release check.
bool release_check_due(FrameInstant checked_at, FrameInstant now);

// When the next frame must come, in ms, from what is on screen.
struct DeadlineInputs {
  bool screen_stream = false;
  bool pad_live = false;
  bool capture_mode = false;
  bool handheld = false;
  bool hidraw_active = false;
  bool deck_input_recent = false;  // a controller snapshot less than 2 s ago
  bool deck_wanted = false;
  bool mirror_deck = false;
  unsigned mirror_fps = 60;
  bool viz_enabled = false;
  bool viz_visible = false;
  bool viz_moving = false;  // the strip has levels to show
  unsigned viz_fps = 30;
  bool timer_running = false;
};
int next_frame_delay_ms(const DeadlineInputs& in);
DeadlineInputs deadline_inputs(const DeckApp& app, FrameInstant now);

// The toast: text at 14 px in `good` for information, `bad` for an error,
// outlined 1 px in the same colour at 70 %.
struct ToastLook {
  Colour text;
  Colour outline;
  float text_px = 14.0f;
  float outline_width = 1.0f;
};
ToastLook toast_look(const Palette& p, ToastKind kind);

// One frame: housekeeping, the body, the overlays, the next deadline.
// Returns the ms until the next frame is needed.
int update_frame(DeckApp& app, FrameInstant now);

}  // namespace vtl
