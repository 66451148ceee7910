#pragma once
// Trigger capture: a bind editor waits for the next button press or gesture
// of the deck and takes it as its trigger.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/clock.hpp"
#include "binds/binds_state.hpp"
#include "input/input_messages.hpp"

namespace vtl {

struct DeckApp;

// The button trigger of a control of the gamepad drawing, numbered 0 to 25
// (A, B, X, Y, the d-pad, LB … touchscreen); device "steam deck".
Trigger button_trigger_for_control(std::size_t control);

// The one way a whole trigger goes into an editor: a combo also fills the
// codes and label texts, a button its code and label copies.
void load_trigger_into_editor(BindEditor& editor, Trigger trigger);

// Starts a capture: the hook's touch tracking starts afresh and the guard
// after the last gesture capture is lifted for the first gesture.
void start_bind_capture(DeckApp& app, Instant now);

// A key press while a capture runs: presses in its first 0.3 s and the touch
// codes 325–335 are ignored, any other press ends it with that button. True
// when a capture runs (the press then goes no further).
bool capture_key_press(DeckApp& app, std::uint16_t code, std::string_view label, std::string_view device,
                       Instant now);
// Ends a capture with a button.
void capture_button(DeckApp& app, std::uint16_t code, std::string_view label, std::string_view device, Instant now);

// A gesture within 0.9 s of the last gesture capture is dropped whether a
// capture runs or not; otherwise a running capture takes it. True when the
// gesture is used up by either.
bool capture_gesture(DeckApp& app, const GestureSpec& spec, Instant now);

}  // namespace vtl
