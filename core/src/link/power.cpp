#include "link/power.hpp"

#include <nlohmann/json.hpp>

namespace vtl {

const PowerActionInfo& power_action_info(PowerAction action) {
  static constexpr std::array<PowerActionInfo, 5> kTable{{
      {"lock", "заблокировать", "lock", 0xE899, false, false},
      {"sleep", "сон", "sleep", 0xEF44, false, false},
      {"reboot", "перезагрузить", "restart", 0xF053, false, true},
      {"shutdown", "выключить", "shut down", 0xF8C7, true, true},
      {"screen_off", "погасить экран", "screen off", 0xEF5B, false, false},
  }};
  return kTable[static_cast<std::size_t>(action)];
}

nlohmann::json power_request_body(PowerAction action) {
  return nlohmann::json{{"action", std::string(power_action_info(action).wire)}};
}

std::optional<std::string> power_reply_message(const nlohmann::json& reply) {
  if (!reply.is_object()) return std::nullopt;
  auto it = reply.find("message");
  if (it == reply.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace vtl
