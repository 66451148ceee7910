#include "app/control_centre.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "util/process.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

constexpr float kPi = 3.14159265358979f;

double seconds_since(TimePoint from, TimePoint now) {
  if (now < from) return 0.0;
  return std::chrono::duration<double>(now - from).count();
}

void start_slide(ControlCentreState& cc, float to, bool opening, TimePoint now) {
  cc.anim_from = cc.hidden;
  cc.anim_to = to;
  cc.anim_at = now;
  cc.animating = true;
  cc.opening = opening;
}

void end_closing(ControlCentreState& cc) {
  cc.animating = false;
  cc.hidden = cc_extent(cc);
  cc.open = false;
  cc.just_opened = false;
  if (cc.card_height_seen > 0) cc.card_height = cc.card_height_seen;
}

std::optional<std::string> read_small_file(const std::filesystem::path& p) {
  std::ifstream in(p);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

LevelOutcome program_failure(const Result<std::string>& r) {
  return LevelOutcome{LevelFailure::Program, r.error()};
}

}  // namespace

float cc_extent(const ControlCentreState& cc) { return std::max(cc.height, 1.0f); }

float cc_shown_fraction(const ControlCentreState& cc) {
  return std::clamp(1.0f - cc.hidden / cc_extent(cc), 0.0f, 1.0f);
}

void set_control_centre_open(ControlCentreState& cc, bool open, bool animations, TimePoint now) {
  cc.pull = 0;
  if (open) {
    cc.open = true;
    cc.just_opened = true;
    if (animations)
      start_slide(cc, 0, true, now);
    else
      cc.hidden = 0;
    return;
  }
  if (!cc.open) return;
  if (animations)
    start_slide(cc, cc_extent(cc), false, now);
  else
    end_closing(cc);
}

void cc_return_to_shown(ControlCentreState& cc, bool animations, TimePoint now) {
  if (animations) {
    start_slide(cc, 0, true, now);
  } else {
    cc.hidden = 0;
    cc.open = true;
  }
}

void cc_slide_back_up(ControlCentreState& cc, bool animations, TimePoint now) {
  if (animations)
    start_slide(cc, cc_extent(cc), false, now);
  else
    end_closing(cc);
}

float cc_slide_duration(float from, float to, float h) {
  return 0.18f + 0.12f * std::min(std::fabs(to - from) / std::max(h, 1.0f), 1.0f);
}

bool advance_cc_slide(ControlCentreState& cc, TimePoint now) {
  if (!cc.animating) return false;
  const float h = cc_extent(cc);
  const float d = cc_slide_duration(cc.anim_from, cc.anim_to, h);
  const float t = static_cast<float>(std::min(seconds_since(cc.anim_at, now) / d, 1.0));
  cc.hidden = cc.anim_from + (cc.anim_to - cc.anim_from) * std::sin(t * kPi / 2.0f);
  if (t < 1.0f) return true;
  cc.animating = false;
  if (cc.opening) {
    cc.hidden = 0;
    cc.open = true;
  } else {
    end_closing(cc);
  }
  return false;
}

bool take_levels_request(ControlCentreState& cc, std::optional<TimePoint>& requested_at, bool& in_flight,
                         TimePoint now) {
  if (!cc.open) return false;
  // Opening forgets the last reading's time, so the next one is due at once.
  if (cc.just_opened) requested_at.reset();
  const bool due = !requested_at || (now > *requested_at && seconds_since(*requested_at, now) > 2.0);
  if (!due) return false;
  cc.just_opened = false;
  if (in_flight) return false;
  in_flight = true;
  requested_at = now;
  return true;
}

float cc_panel_width(float screen_width) { return std::clamp(screen_width - 24.0f, 320.0f, 980.0f); }

int cc_backdrop_alpha(float f) { return static_cast<int>(std::lround(96.0f * std::clamp(f, 0.0f, 1.0f))); }

int cc_fill_alpha(float f) { return static_cast<int>(252.0f * std::clamp(f, 0.0f, 1.0f)); }

float cc_handle_bar_width(float pull) { return 46.0f + 1.3f * std::min(pull, 60.0f); }

int cc_card_count(float space, float card_height) {
  float per = std::clamp(card_height, 48.0f, 240.0f);
  float n = std::floor(std::max(space, 0.0f) / per);
  return static_cast<int>(std::clamp(n, 1.0f, 4.0f));
}

std::uint8_t quieter_volume(std::optional<std::uint8_t> volume) {
  if (!volume) return 25;
  return static_cast<std::uint8_t>(std::max(int(*volume) - 5, 0));
}

std::uint8_t louder_volume(std::optional<std::uint8_t> volume) {
  if (!volume) return 35;
  return static_cast<std::uint8_t>(std::min(int(*volume) + 5, 100));
}

LevelOutcome set_deck_volume(const LevelRefs& levels, std::uint8_t percent, std::chrono::milliseconds timeout) {
  const int p = std::min<int>(percent, 100);
  levels.volume = static_cast<std::uint8_t>(p);
  levels.muted = false;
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
    return LevelOutcome{LevelFailure::NoTool, {}};
  }
  auto r = run_capture(program, set_args, opts);
  if (!r) return program_failure(r);
  (void)run_capture(program, unmute_args, opts);
  return {};
}

std::optional<Backlight> find_backlight(const std::filesystem::path& sys_root) {
  const auto dir = sys_root / "sys/class/backlight";
  std::error_code ec;
  std::vector<std::filesystem::path> entries;
  for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    entries.push_back(it->path());
  std::sort(entries.begin(), entries.end());
  for (const auto& e : entries) {
    auto text = read_small_file(e / "max_brightness");
    if (!text) return std::nullopt;
    std::string_view t = trim(*text);
    std::uint32_t max = 0;
    auto [ptr, rc] = std::from_chars(t.data(), t.data() + t.size(), max);
    if (rc != std::errc{} || ptr != t.data() + t.size() || t.empty()) return std::nullopt;
    if (max == 0) continue;
    if (!std::filesystem::exists(e / "brightness", ec)) continue;
    return Backlight{e / "brightness", max};
  }
  return std::nullopt;
}

LevelOutcome set_deck_brightness(const LevelRefs& levels, int percent, const std::filesystem::path& sys_root,
                                 std::chrono::milliseconds timeout) {
  const int p = std::clamp(percent, 1, 100);
  levels.brightness = static_cast<std::uint8_t>(p);
  if (auto bl = find_backlight(sys_root)) {
    long raw = std::max(std::lround(double(bl->max) * p / 100.0), 1L);
    std::ofstream out(bl->brightness_file, std::ios::trunc);
    out << raw << '\n';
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

}  // namespace vtl
