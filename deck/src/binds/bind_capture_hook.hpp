#pragma once
// Where bind matching meets the trigger capture and the bind editor, which
// the binds page owns.
#include <cstdint>
#include <string>

#include "app/clock.hpp"
#include "binds/bind.hpp"
#include "input/input_messages.hpp"

namespace vtl {

struct DeckApp;

// Offers a key press or a gesture to the running capture; true when the
// capture took it (or a capture runs and ignores it), so that it matches
// no bind.
bool capture_input_event(DeckApp& app, const InputEvent& event, Instant now);

// The button trigger of a drawn control: device "steam deck", its code
// and its label.
Trigger button_trigger_for_control(std::uint8_t control);

// Opens the bind editor on a new bind with this name and trigger, in place
// of any open one; `capture` also starts a trigger capture.
void open_new_bind_editor(DeckApp& app, std::string name, Trigger trigger, bool capture, Instant now);
// Opens the bind editor on a copy of an existing bind, as its edit.
void open_bind_editor_for_edit(DeckApp& app, const Bind& bind, Instant now);

}  // namespace vtl
