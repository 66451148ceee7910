#include "gamepad/deck_controls.hpp"

namespace vtl {

// The sticks give the codes of their clicks, the trackpads those of theirs
// and the touchscreen its touch code.
const std::array<DeckControlInfo, kDeckControls> kDeckControlTable = {{
    {"A", 304},          {"B", 305},           {"X", 307},           {"Y", 308},
    {"d-pad up", 544},   {"d-pad down", 545},  {"d-pad left", 546},  {"d-pad right", 547},
    {"LB", 310},         {"RB", 311},          {"LT", 312},          {"RT", 313},
    {"View", 314},       {"Menu", 315},        {"Steam", 316},       {"L3", 317},
    {"R3", 318},         {"L4", 704},          {"L5", 706},          {"R4", 705},
    {"R5", 707},         {"left stick", 317},  {"right stick", 318}, {"left trackpad", 289},
    {"right trackpad", 290}, {"touchscreen", 330},
}};

bool is_deck_control(std::uint8_t index) { return index < kDeckControls; }

std::string control_code_text(std::uint8_t index) {
  return is_deck_control(index) ? std::to_string(kDeckControlTable[index].code) : std::string();
}

}  // namespace vtl
