#pragma once
// The five power commands of the active computer: their wire words, which
// ones ask for confirmation, and how the daemon's reply becomes a text.
#include <array>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace vtl {

enum class PowerAction { lock, sleep, restart, shut_down, screen_off };

inline constexpr std::array<PowerAction, 5> kPowerActions{PowerAction::lock, PowerAction::sleep, PowerAction::restart,
                                                          PowerAction::shut_down, PowerAction::screen_off};

struct PowerActionInfo {
  std::string_view wire;   // what the daemon receives in {"action": ...}
  std::string_view ru;     // label, Russian half of the pair
  std::string_view en;     // label, English half
  char32_t glyph;          // icon font code point
  bool bad_colour;         // glyph drawn in `bad`, else `muted`
  bool asks_first;         // restart and shut down are confirmed
};

const PowerActionInfo& power_action_info(PowerAction action);

// The body of POST /api/v1/power.
nlohmann::json power_request_body(PowerAction action);

// A string "message" of a reply object, unchanged (also when empty); none
// when the reply has no such string and the caller says "done".
std::optional<std::string> power_reply_message(const nlohmann::json& reply);

}  // namespace vtl
