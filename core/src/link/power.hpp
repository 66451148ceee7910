#pragma once
// The five power commands of the active computer: their wire words, labels,
// glyphs and which ones ask for confirmation.
#include <array>
#include <string_view>

namespace vtl {

enum class PowerAction { lock, sleep, restart, shut_down, screen_off };

inline constexpr std::array<PowerAction, 5> kPowerActions{PowerAction::lock, PowerAction::sleep, PowerAction::restart,
                                                          PowerAction::shut_down, PowerAction::screen_off};

struct PowerActionInfo {
  std::string_view wire;   // what the daemon receives in {"action": ...}
  const char* ru;          // label, Russian half of the pair
  const char* en;          // label, English half
  char32_t glyph;          // icon font code point
  bool bad_colour;         // glyph drawn in `bad`, else `muted`
  bool asks_first;         // restart and shut down are confirmed
};

const PowerActionInfo& power_action_info(PowerAction action);

}  // namespace vtl
