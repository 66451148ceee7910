#pragma once
// The fullscreen stage: the visualizer or the clock alone over the whole
// window, with two small buttons (notifications, control centre) and a faint
// line on how to leave; and the chrome of one frame put together in the
// order the frame draws it.
#include <optional>

#include "app/pages.hpp"
#include "config/deck_config.hpp"

namespace vtl {

struct DeckApp;

enum class StageAction { None, Notifications, ToggleControlCentre };

struct StageResult {
  bool stage_tapped = false;  // the stage itself, where no button took the press
  bool button_tapped = false;
  StageAction action = StageAction::None;
};

// The stage's pace: the visualizer at its frame rate (10..60 per second);
// a still clock face every 1 s, or 0.25 s with seconds; a moving one 40 ms.
int stage_repaint_ms(bool visualizer, unsigned viz_fps, const ClockCfg& face);

// The stage closes on a released click or an Escape press in this frame,
// unless a stage button or the control centre took the tap, or the control
// centre is open.
bool stage_should_exit(bool click_released, bool escape_pressed, bool button_tapped, bool cc_took_tap,
                       bool cc_open);

// Draws the shown stage, if any, and acts on its buttons; none when no stage
// is shown.
std::optional<StageResult> draw_fullscreen_stage(DeckApp& app, TimePoint now);
// After the control centre has handled the frame.
void stage_exit_test(DeckApp& app, const StageResult& result, bool escape_pressed);

// The chrome's parts of a frame, in drawing order. `draw_chrome_body` draws
// the stage or the top bar, page area, arrows and navigation bar;
// `draw_chrome_overlays` the keyboard, the pointer marker and the control
// centre, then the stage's exit test. Returns how soon the next frame is
// wanted, in ms.
struct ChromeFrame {
  std::optional<StageResult> stage;
  std::optional<int> next_ms;
};
ChromeFrame draw_chrome_body(DeckApp& app, TimePoint now);
void draw_chrome_overlays(DeckApp& app, ChromeFrame& frame, TimePoint now, bool escape_pressed);

}  // namespace vtl
