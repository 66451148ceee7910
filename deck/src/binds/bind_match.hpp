#pragma once
// Applying what the input threads report: the records the gamepad page
// draws, the held keys, and a key press or gesture turned into a capture,
// the binds it matches, or the shell's own navigation.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/clock.hpp"
#include "binds/bind.hpp"
#include "input/input_messages.hpp"

namespace vtl {

struct DeckApp;

// One event, in arrival order; also the window's own touchscreen gestures.
void handle_input_event(DeckApp& app, const InputEvent& event, Instant now);

// Runs every enabled bind a key press matches, in list order.
void run_binds_for_code(DeckApp& app, std::uint16_t code, Instant now);

// The next bind from `next` on that matches the code text with these keys
// held (advancing `next` past it), or none at the end.
const Bind* match_bind_for_code(const std::vector<Bind>& binds, const std::string& code_text,
                                const std::set<std::uint16_t>& held, std::size_t& next);

// An enabled button or combo (of any size) names the code.
bool code_used_by_bind(const std::vector<Bind>& binds, std::uint16_t code);

// A trackpad click right after a zone-limited gesture bind on the same pad.
bool recent_pad_click_after_gesture(const DeckApp& app, std::uint16_t code, Instant now);

// Copies of the binds whose trigger is a button of exactly this code text,
// enabled or not, in list order.
std::vector<Bind> find_bind_by_button_code(const std::vector<Bind>& binds, const std::string& code_text);

// The gesture ids tried in turn: as it came, its enclosing quarter (for a
// zone under 4 cells), without a zone.
std::vector<std::string> gesture_candidates(const GestureSpec& spec);
// The bind a gesture runs: the first candidate that some enabled gesture
// bind has, the earliest such bind.
std::optional<Bind> bind_for_gesture(const std::vector<Bind>& binds, const GestureSpec& spec);

}  // namespace vtl
