/*
 * Reads and sets the deck's volume, mute and brightness, and finds a headset's battery level,
 * using sysfs files and command-line programs. Volume goes through wpctl, or else pactl;
 * brightness and battery try sysfs first and start a program only when that gives nothing. The
 * parse functions turn text into optional values and touch no shared state. The setters store the
 * requested level through LevelRefs before they know whether it was applied, and report failure in
 * a LevelOutcome. The job functions at the end of each group wrap the readings for the caller.
 */
#include "sys/levels.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "sys/sys.hpp"
#include "util/process.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

// A sysfs class folder's entries in name order; none when it cannot be read.
std::vector<std::filesystem::path> sorted_entries(const std::filesystem::path& dir) {
  // With the error_code overloads, a folder that cannot be opened ends the loop instead of
  // throwing. Directory order is unspecified, so the sort makes the callers pick the same device
  // each time.
  std::error_code ec;
  std::vector<std::filesystem::path> entries;
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    entries.push_back(it->path());
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Only a file that cannot be opened gives nullopt; an empty one gives an empty string, which the
// parsers have to refuse.
std::optional<std::string> read_small_file(const std::filesystem::path& p) {
  std::ifstream in(p);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The result passed in must hold an error.
LevelOutcome program_failure(const Result<std::string>& r) {
  return LevelOutcome{LevelFailure::Program, r.error()};
}

}  // namespace

// An unknown volume is treated as 30, so the first step down lands on 25. The sum is done in int,
// so 3 - 5 is held at 0 instead of wrapping.
std::uint8_t quieter_volume(std::optional<std::uint8_t> volume) {
  if (!volume) return 25;
  return static_cast<std::uint8_t>(std::max(int(*volume) - 5, 0));
}

// The same assumed 30 gives 35 here, and 98 stops at 100.
std::uint8_t louder_volume(std::optional<std::uint8_t> volume) {
  if (!volume) return 35;
  return static_cast<std::uint8_t>(std::min(int(*volume) + 5, 100));
}

// The tool is chosen by its presence in PATH alone: when wpctl exists but fails, pactl is not
// tried. Setting a volume also unmutes the sink.
LevelOutcome set_deck_volume(const LevelRefs& levels, std::uint8_t percent, std::chrono::milliseconds timeout) {
  const int p = std::min<int>(percent, 100);
  const RunOptions opts{{}, timeout};
  const std::string pct = std::to_string(p) + "%";
  std::string program;
  std::vector<std::string> set_args, unmute_args;
  if (find_in_path("wpctl")) {
    program = "wpctl";
    set_args = {"set-volume", "@DEFAULT_AUDIO_SINK@", pct};
    unmute_args = {"set-mute", "@DEFAULT_AUDIO_SINK@", "0"};
  } else if (find_in_path("pactl")) {
    program = "pactl";
    set_args = {"set-sink-volume", "@DEFAULT_SINK@", pct};
    unmute_args = {"set-sink-mute", "@DEFAULT_SINK@", "0"};
  } else {
    // Nothing could set it: the volume stays unknown.
    return LevelOutcome{LevelFailure::NoTool, {}};
  }
  // Stored before the program runs, so the requested level remains even when the call below fails.
  // With no tool found, this line is not reached.
  levels.volume = static_cast<std::uint8_t>(p);
  levels.muted = false;
  auto r = run_capture(program, set_args, opts);
  if (!r) return program_failure(r);
  (void)run_capture(program, unmute_args, opts);
  // A failed unmute is ignored, as the volume itself has been set.
  return {};
}

namespace {

// The whole text has to be digits: "40x", "-5" and an empty string are refused, as is a number
// that overflows or exceeds max.
std::optional<unsigned> parse_small_number(std::string_view digits, unsigned max) {
  if (digits.empty()) return std::nullopt;
  unsigned v = 0;
  auto [ptr, rc] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (rc != std::errc{} || ptr != digits.data() + digits.size() || v > max) return std::nullopt;
  return v;
}

}  // namespace

// "Volume: 0.45 [MUTED]" gives 45 and muted. Text without the "Volume:" prefix is refused, so an
// error message is not taken for a level.
std::optional<VolumeReading> parse_wpctl_volume(std::string_view text) {
  std::string_view out = trim(text);
  if (out.rfind("Volume:", 0) != 0) return std::nullopt;
  std::string_view rest = trim(out.substr(7));
  std::string word(rest.substr(0, rest.find_first_of(" \t\n")));
  // A decimal comma is accepted too: "0,45" becomes "0.45".
  std::replace(word.begin(), word.end(), ',', '.');
  char* end = nullptr;
  // strtod also accepts "inf" and "nan" and stops quietly at trailing characters, hence the finite
  // test and the comparison of end below.
  const double v = std::strtod(word.c_str(), &end);
  if (word.empty() || end != word.c_str() + word.size() || !std::isfinite(v)) return std::nullopt;
  // Levels above 1.0 are reported as 100, so 1.3 does not read as 130.
  return VolumeReading{static_cast<std::uint8_t>(std::clamp<long>(std::lround(std::clamp(v, 0.0, 1.0) * 100), 0, 100)),
                       rest.find("[MUTED]") != std::string_view::npos};
}

// Takes the first percent sign with a usable number directly before it, which is the first
// channel's level: "front-left: 45875 / 70% / -9.29 dB" gives 70. A number over 255 is passed over
// and the search goes on; 150% becomes 100.
std::optional<std::uint8_t> parse_pactl_volume(std::string_view out) {
  std::optional<unsigned> pct;
  for (std::size_t i = out.find('%'); i != std::string_view::npos && !pct; i = out.find('%', i + 1)) {
    // Walks back from the percent sign over the digits; if there are none, the slice is empty and
    // parse_small_number refuses it.
    std::size_t b = i;
    while (b > 0 && out[b - 1] >= '0' && out[b - 1] <= '9') --b;
    pct = parse_small_number(out.substr(b, i - b), 255);
  }
  if (!pct) return std::nullopt;
  return static_cast<std::uint8_t>(std::min(*pct, 100u));
}

// Anything but a "Mute:" line saying yes counts as not muted, unreadable text included.
bool parse_pactl_mute(std::string_view out) {
  std::string_view t = trim(out);
  return t.rfind("Mute:", 0) == 0 && ascii_lower(trim(t.substr(5))) == "yes";
}

// Only the first line is read, so further devices are ignored. In "panel,backlight,128,50%,255"
// the fourth field is the first to end in a percent sign and gives 50.
std::optional<std::uint8_t> parse_brightnessctl_percent(std::string_view out) {
  std::string_view line = out.substr(0, out.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  line = trim(line);
  while (!line.empty()) {
    std::size_t comma = line.find(',');
    std::string_view field = line.substr(0, comma);
    if (!field.empty() && field.back() == '%') {
      std::string digits;
      for (char c : field)
        if (c != '%') digits += c;
      if (auto v = parse_small_number(digits, 255)) return static_cast<std::uint8_t>(std::min(*v, 100u));
      return std::nullopt;
    }
    if (comma == std::string_view::npos) break;
    // Each pass cuts off one field and its comma, so the loop ends.
    line.remove_prefix(comma + 1);
  }
  return std::nullopt;
}

// The trim removes the newline at the end of a sysfs value: "1200\n" gives 1200. Anything left
// over after the number makes the text invalid.
std::optional<std::uint32_t> parse_sysfs_count(std::string_view text) {
  std::string_view t = trim(text);
  std::uint32_t v = 0;
  auto [ptr, rc] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (rc != std::errc{} || ptr != t.data() + t.size() || t.empty()) return std::nullopt;
  return v;
}

// The zero test prevents a division by zero. A current value of 50 with a max of 255 is 19.6,
// rounded to 20; a current value above max counts as 100.
std::uint8_t backlight_percent(std::uint32_t current, std::uint32_t max) {
  if (max == 0) return 0;
  return static_cast<std::uint8_t>(std::lround(double(std::min(current, max)) * 100.0 / max));
}

std::optional<Backlight> find_backlight(const std::filesystem::path& sys_root) {
  const auto dir = sys_root / "sys/class/backlight";
  const std::vector<std::filesystem::path> entries = sorted_entries(dir);
  for (const auto& e : entries) {
    auto text = read_small_file(e / "max_brightness");
    if (!text) return std::nullopt;
    const std::optional<std::uint32_t> max = parse_sysfs_count(*text);
    if (!max) return std::nullopt;
    // No percentage can be worked out from a maximum of 0, so the next entry is tried.
    if (*max == 0) continue;
    std::error_code ec;
    if (!std::filesystem::exists(e / "brightness", ec)) continue;
    return Backlight{e / "brightness", *max};
  }
  return std::nullopt;
}

LevelOutcome set_deck_brightness(const LevelRefs& levels, int percent, const std::filesystem::path& sys_root,
                                 std::chrono::milliseconds timeout) {
  // The floor of 1 keeps a request for 0 from turning the backlight fully down.
  const int p = std::clamp(percent, 1, 100);
  levels.brightness = static_cast<std::uint8_t>(p);
  if (auto bl = find_backlight(sys_root)) {
    // Half of 255 is 127.5 and is written as 128. With a maximum of 10, 1% rounds to 0 and is
    // raised to 1.
    long raw = std::max(std::lround(double(bl->max) * p / 100.0), 1L);
    std::ofstream out(bl->brightness_file, std::ios::trunc);
    out << raw << '\n';
    // Without the flush, a write error could stay hidden in the buffer until the file closes. If
    // the stream has failed, for example for lack of permission, the programs below are tried.
    out.flush();
    if (out) return {};
  }
  const RunOptions opts{{}, timeout};
  if (find_in_path("brightnessctl")) {
    auto r = run_capture("brightnessctl", {"set", std::to_string(p) + "%"}, opts);
    return r ? LevelOutcome{} : program_failure(r);
  }
  if (find_in_path("light")) {
    auto r = run_capture("light", {"-S", std::to_string(p)}, opts);
    return r ? LevelOutcome{} : program_failure(r);
  }
  return LevelOutcome{LevelFailure::NoTool, {}};
}

namespace {

std::optional<VolumeReading> volume_from_wpctl(const RunOptions& opts) {
  auto r = run_capture("wpctl", {"get-volume", "@DEFAULT_AUDIO_SINK@"}, opts);
  if (!r) return std::nullopt;
  return parse_wpctl_volume(*r);
}

std::optional<VolumeReading> volume_from_pactl(const RunOptions& opts) {
  auto r = run_capture("pactl", {"get-sink-volume", "@DEFAULT_SINK@"}, opts);
  if (!r) return std::nullopt;
  const std::optional<std::uint8_t> pct = parse_pactl_volume(*r);
  if (!pct) return std::nullopt;
  auto m = run_capture("pactl", {"get-sink-mute", "@DEFAULT_SINK@"}, opts);
  // A failed mute query counts as not muted, so the volume already read is not lost.
  return VolumeReading{*pct, m && parse_pactl_mute(*m)};
}

}  // namespace

// Unlike the setter, this goes on to pactl when wpctl is present but gives no usable reading.
std::optional<VolumeReading> read_deck_volume(std::chrono::milliseconds timeout) {
  const RunOptions opts{{}, timeout};
  if (find_in_path("wpctl"))
    if (auto v = volume_from_wpctl(opts)) return v;
  if (find_in_path("pactl")) return volume_from_pactl(opts);
  return std::nullopt;
}

std::optional<std::uint8_t> read_deck_brightness(const std::filesystem::path& sys_root,
                                                 std::chrono::milliseconds timeout) {
  // A missing backlight, an unreadable file and a malformed value all lead on to brightnessctl.
  if (auto bl = find_backlight(sys_root)) {
    if (auto text = read_small_file(bl->brightness_file))
      if (auto cur = parse_sysfs_count(*text)) return backlight_percent(*cur, bl->max);
  }
  if (!find_in_path("brightnessctl")) return std::nullopt;
  auto r = run_capture("brightnessctl", {"-m"}, RunOptions{{}, timeout});
  if (!r) return std::nullopt;
  return parse_brightnessctl_percent(*r);
}

// Volume and brightness are read independently; when one is unavailable, the other is still
// delivered.
JobMsg::DeckLevels deck_levels_job(const std::filesystem::path& sys_root) {
  JobMsg::DeckLevels m;
  if (auto v = read_deck_volume()) {
    m.volume = v->volume;
    m.muted = v->muted;
  }
  m.brightness = read_deck_brightness(sys_root);
  return m;
}

JobMsg::MuteToggled mute_toggle_job(const std::string& no_tool) {
  const auto reading = read_deck_volume();
  // The reported state is worked out from the reading taken before the change, not read back
  // afterwards. An unknown state counts as unmuted, so the result is then muted.
  const bool now_muted = !(reading && reading->muted);
  const RunOptions opts{{}, kLevelProgramTimeout};
  // Starts as the "no tool" error, which remains the answer when neither program is found.
  Result<std::string> r = err(no_tool);
  if (find_in_path("wpctl"))
    r = run_capture("wpctl", {"set-mute", "@DEFAULT_AUDIO_SINK@", "toggle"}, opts);
  else if (find_in_path("pactl"))
    r = run_capture("pactl", {"set-sink-mute", "@DEFAULT_SINK@", now_muted ? "1" : "0"}, opts);
  return JobMsg::MuteToggled{r ? Result<bool>(now_muted) : Result<bool>(err(r.error()))};
}

namespace {

// A loose substring test that ignores case: "Headset_1" and "my-earbuds" both match.
bool names_a_headset(std::string_view entry) {
  const std::string lower = ascii_lower(entry);
  return lower.find("head") != std::string::npos || lower.find("bud") != std::string::npos ||
         lower.find("ear") != std::string::npos;
}

std::optional<HeadsetBattery> headset_from_power_supply(const std::filesystem::path& sys_root) {
  const auto dir = sys_root / "sys/class/power_supply";
  const std::vector<std::filesystem::path> entries = sorted_entries(dir);
  for (const auto& e : entries) {
    const std::string entry = e.filename().string();
    if (!names_a_headset(entry)) continue;
    // An entry without a readable, valid capacity is skipped, so a later headset can still be
    // found.
    auto text = read_small_file(e / "capacity");
    if (!text) continue;
    auto capacity = parse_capacity(*text);
    if (!capacity) continue;
    std::string name = entry;
    // A missing or blank model name leaves the folder's name in place.
    if (auto model = read_small_file(e / "model_name"); model && !trim(*model).empty())
      name = std::string(trim(*model));
    return HeadsetBattery{std::move(name), std::min<std::uint8_t>(*capacity, 100)};
  }
  return std::nullopt;
}

}  // namespace

// Reads the dump one "Device:" block at a time and returns the first headset that has both a model
// line and a valid percentage. A block with "headset" in its device path, "model: Buds" and
// "percentage: 80%" gives Buds at 80.
std::optional<HeadsetBattery> parse_upower_headset(std::string_view text) {
  struct Device {
    bool headset = false;
    std::optional<std::string> model;
    std::optional<std::uint8_t> percent;
  };
  // A plain record and a flag: GCC 12 sees an optional of it as maybe
  // uninitialised once inlined.
  Device device;
  Device* current = nullptr;
  std::optional<HeadsetBattery> found;
  // A block can only be judged once all its lines are read, so this runs at the next "Device:"
  // line and again after the loop. An empty model is named "headset"; a block with no model line
  // is not reported.
  auto close = [&] {
    if (!found && current && current->headset && current->percent && current->model)
      found = HeadsetBattery{current->model->empty() ? std::string("headset") : *current->model, *current->percent};
    current = nullptr;
  };
  while (!text.empty() && !found) {
    const auto nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with("Device:")) {
      close();
      // Starting from a fresh record keeps one device's model or percentage from leaking into the
      // next.
      device = Device{};
      current = &device;
      const std::string rest = ascii_lower(line.substr(7));
      current->headset = rest.find("headphone") != std::string::npos || rest.find("headset") != std::string::npos;
      continue;
    }
    if (!current) continue;  // nothing before the first device block
    const std::string_view t = trim(line);
    const std::string lower = ascii_lower(t);
    // The device path may not name the type, so a line holding just that word marks the block as
    // well.
    if (lower == "headset" || lower == "headphones") {
      current->headset = true;
    } else if (t.starts_with("model:")) {
      current->model = std::string(trim(t.substr(6)));
    } else if (t.starts_with("percentage:")) {
      std::string_view v = trim(t.substr(11));
      while (v.ends_with('%')) v.remove_suffix(1);
      auto p = parse_capacity(v);
      // A percentage that cannot be parsed clears the value, which keeps the block from being
      // reported.
      current->percent = p ? std::optional<std::uint8_t>(std::min<std::uint8_t>(*p, 100)) : std::nullopt;
    }
  }
  // No "Device:" line follows the last block, so it has to be closed here.
  close();
  return found;
}

std::optional<HeadsetBattery> battery_job(const std::filesystem::path& sys_root, std::chrono::milliseconds timeout) {
  if (auto h = headset_from_power_supply(sys_root)) return h;
  if (!find_in_path("upower")) return std::nullopt;
  auto r = run_capture("upower", {"-d"}, RunOptions{{}, timeout});
  if (!r) return std::nullopt;
  return parse_upower_headset(*r);
}

}  // namespace vtl
