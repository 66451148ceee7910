#pragma once
// The deck's controls as the gamepad page draws them and binds name them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vtl {

struct DeckControlInfo {
  const char* label;  // display name and tap-area key, the same in every language
  std::uint16_t code;  // the input code a bind for it is stored under
};
inline constexpr std::size_t kDeckControls = 26;
extern const std::array<DeckControlInfo, kDeckControls> kDeckControlTable;
namespace deck_control {
inline constexpr std::uint8_t A = 0, B = 1, X = 2, Y = 3, DpadUp = 4, DpadDown = 5, DpadLeft = 6, DpadRight = 7,
                              LB = 8, RB = 9, LT = 10, RT = 11, View = 12, Menu = 13, Steam = 14, L3 = 15, R3 = 16,
                              L4 = 17, L5 = 18, R4 = 19, R5 = 20, LeftStick = 21, RightStick = 22,
                              LeftTrackpad = 23, RightTrackpad = 24, Touchscreen = 25;
}
bool is_deck_control(std::uint8_t index);
// The code as decimal text ("304"); empty for no control.
std::string control_code_text(std::uint8_t index);

}  // namespace vtl
