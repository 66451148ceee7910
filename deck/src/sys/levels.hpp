#pragma once
// The deck's own levels: volume and mute through the sound server's
// programs, brightness through sysfs or the backlight programs, and the
// batteries. The sysfs root is a parameter so tests hand in a fake tree.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/job_msg.hpp"
#include "util/process.hpp"

namespace vtl {

// The deck's levels as the application state holds them (none: unknown).
struct LevelRefs {
  std::optional<std::uint8_t>& volume;
  bool& muted;
  std::optional<std::uint8_t>& brightness;
};

// Volume buttons: "quieter" and "louder" from the known volume, or 25 / 35.
std::uint8_t quieter_volume(std::optional<std::uint8_t> volume);
std::uint8_t louder_volume(std::optional<std::uint8_t> volume);

// Results of the level programs. NoTool: neither program is there (the
// caller shows its own text); Program: a program failed with `error`.
enum class LevelFailure { None, NoTool, Program };
struct LevelOutcome {
  LevelFailure failure = LevelFailure::None;
  std::string error;
  bool ok() const { return failure == LevelFailure::None; }
};

// A program that hangs is killed after this, so the UI thread never freezes.
inline constexpr std::chrono::milliseconds kLevelProgramTimeout{1500};

// wpctl, else pactl: set the volume, then unmute. With either program it
// stores the known volume and clears the mute flag first; with neither it
// changes nothing.
LevelOutcome set_deck_volume(const LevelRefs& levels, std::uint8_t percent,
                             std::chrono::milliseconds timeout = kLevelProgramTimeout);

struct Backlight {
  std::filesystem::path brightness_file;
  std::uint32_t max = 0;
};
// The first backlight under <sys_root>/sys/class/backlight with a positive
// "max_brightness" and a "brightness" file.
std::optional<Backlight> find_backlight(const std::filesystem::path& sys_root = "/");

// The backlight file, else brightnessctl, else light. p = 0 counts as 1 and
// larger values are capped at 100; the shown brightness becomes p.
LevelOutcome set_deck_brightness(const LevelRefs& levels, int percent, const std::filesystem::path& sys_root = "/",
                                 std::chrono::milliseconds timeout = kLevelProgramTimeout);

// The deck's volume and mute as the sound server reports them (wpctl, else
// pactl); none when neither answers.
struct VolumeReading {
  std::uint8_t volume = 0;
  bool muted = false;
};
std::optional<VolumeReading> read_deck_volume(std::chrono::milliseconds timeout = kLevelProgramTimeout);

// The programs' and files' outputs, any text in: `wpctl get-volume`
// ("Volume: 0.45 [MUTED]"), the first "N%" of `pactl get-sink-volume`,
// "Mute: yes" of `pactl get-sink-mute`, the percent field of
// `brightnessctl -m`, and a sysfs count ("1234\n").
std::optional<VolumeReading> parse_wpctl_volume(std::string_view out);
std::optional<std::uint8_t> parse_pactl_volume(std::string_view out);
bool parse_pactl_mute(std::string_view out);
std::optional<std::uint8_t> parse_brightnessctl_percent(std::string_view out);
std::optional<std::uint32_t> parse_sysfs_count(std::string_view text);
// A backlight's count in percent of its maximum (0 without one).
std::uint8_t backlight_percent(std::uint32_t current, std::uint32_t max);
// The backlight in percent: its files, else brightnessctl.
std::optional<std::uint8_t> read_deck_brightness(const std::filesystem::path& sys_root = "/",
                                                 std::chrono::milliseconds timeout = kLevelProgramTimeout);

// The deck levels job: the volume reading and the brightness. Every program
// of it is held to its time limit, so a reading always ends.
JobMsg::DeckLevels deck_levels_job(const std::filesystem::path& sys_root = "/");
// The mute toggle job; `no_tool` is the translated "no wpctl or pactl".
JobMsg::MuteToggled mute_toggle_job(const std::string& no_tool);

// A connected headset's battery: power-supply entries named like a headset,
// else the first headset block of `upower -d` with a model and a percentage.
std::optional<HeadsetBattery> parse_upower_headset(std::string_view text);
std::optional<HeadsetBattery> battery_job(const std::filesystem::path& sys_root = "/",
                                          std::chrono::milliseconds timeout = kLevelProgramTimeout);

}  // namespace vtl
