/*
 * Polls the batteries at intervals: the deck's capacity file is read right here, while the
 * headset's level is left to a job whose result arrives later as a message.
 */
#include "sys/sys.hpp"

#include <charconv>
#include <fstream>
#include <sstream>

#include "app/deck_app.hpp"
#include "app/tick.hpp"
#include "util/process.hpp"
#include "util/text.hpp"

namespace vtl {

using namespace std::chrono_literals;

std::optional<std::uint8_t> parse_capacity(std::string_view text) {
  text = trim(text);
  // from_chars takes no plus sign, so one is dropped first. It must then consume the whole text:
  // "+85" gives 85, while "85%", "-1" and "256" give none.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

std::optional<std::uint8_t> read_battery_capacity(const std::filesystem::path& sys_root) {
  for (const char* name : {"BAT1", "BAT0", "battery"}) {
    std::ifstream in(sys_root / "sys/class/power_supply" / name / "capacity");
    if (!in) continue;
    std::stringstream ss;
    ss << in.rdbuf();
    // A file that opens but does not parse moves the search on to the next name.
    if (auto v = parse_capacity(ss.str())) return v;
  }
  return std::nullopt;
}

void refresh_battery(DeckApp& app, Instant now, const std::filesystem::path& sys_root) {
  if (whole_secs_at_least(app.sys.battery_file_at, now, 30)) {
    app.sys.battery_file_at = now;
    app.sys.battery = read_battery_capacity(sys_root);
  }
  if (whole_secs_at_least(app.sys.battery_job_at, now, 60)) {
    app.sys.battery_job_at = now;
    if (app.jobs) app.jobs->battery_levels();
  }
}

}  // namespace vtl
