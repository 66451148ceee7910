/*
 * Tells bind matching whether a capture holds input back, and sets the state that opens the editor
 * with or without a capture; opening without one also clears the start time.
 */
#include "binds/bind_capture_hook.hpp"

#include "app/deck_app.hpp"
#include "gamepad/deck_drawing.hpp"

namespace vtl {

// A running capture keeps every press and gesture from the binds; the
// capture itself records them.
bool capture_input_event(DeckApp& app, const InputEvent&, Instant) { return app.binds.capture_mode; }

Trigger button_trigger_for_control(std::uint8_t control) {
  // A number that is_deck_control rejects gives empty code and label texts and never indexes the
  // table.
  if (!is_deck_control(control)) return Trigger::Button{"steam deck", "", ""};
  return Trigger::Button{"steam deck", control_code_text(control), kDeckControlTable[control].label};
}

void open_new_bind_editor(DeckApp& app, std::string, Trigger, bool capture, Instant now) {
  BindState& b = app.binds;
  b.editor_open = true;
  b.capture_mode = capture;
  if (capture)
    b.capture_started_at = now;
  else
    b.capture_started_at.reset();
}

void open_bind_editor_for_edit(DeckApp& app, const Bind&, Instant) {
  app.binds.editor_open = true;
  app.binds.capture_mode = false;
  app.binds.capture_started_at.reset();
}

}  // namespace vtl
