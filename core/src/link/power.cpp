#include "link/power.hpp"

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

}  // namespace vtl
