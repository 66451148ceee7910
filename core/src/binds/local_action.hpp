#pragma once
// Actions carried out on the deck itself with its own programs: shell,
// volume, mute, backlight, media, key combinations and links. Blocks; runs
// on a worker thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "binds/action.hpp"
#include "i18n/tr.hpp"
#include "util/result.hpp"

namespace vtl {

// "5%+", "3%-", "1%+" for 0. The magnitude is taken in 64 bits so that the
// smallest delta still reads as a positive number.
std::string step_form(std::int32_t delta);
// "100%" for anything above 100.
std::string level_form(std::uint8_t percent);

// The arguments "wtype" gets for a combo: modifiers pressed in order, the
// key, modifiers released in reverse.
std::vector<std::string> wtype_args(const std::string& combo);

// Runs a deck-local action and words its outcome in `lang`. Kinds that are
// not deck-local give an error (the runner never passes them).
Result<std::string> run_action_locally(const Action& action, UiLang lang);

}  // namespace vtl
