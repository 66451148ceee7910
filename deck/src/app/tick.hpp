#pragma once
// frame_tick: the housekeeping step of every frame, and the plain rules it
// is made of.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vtl {

struct DeckApp;
using TickInstant = std::chrono::steady_clock::time_point;

// Time since `then`, or none when the clock reads earlier (then nothing is
// due, stamped or expired).
std::optional<std::chrono::steady_clock::duration> elapsed(TickInstant then, TickInstant now);
bool at_least(TickInstant then, TickInstant now, std::chrono::steady_clock::duration d);
bool more_than(TickInstant then, TickInstant now, std::chrono::steady_clock::duration d);
// Whole seconds since `then` at least `secs`.
bool whole_secs_at_least(TickInstant then, TickInstant now, std::int64_t secs);

// The zoom factor for the toolkit: ui_scale within the machine's range, in
// physical pixels on a handheld.
float compute_zoom(float ui_scale, std::optional<float> native_ppp, bool handheld);

// "HH:MM" of local time; "00:00" when the local time cannot be read.
std::string local_clock_text(std::time_t t);

// A power-supply capacity file's text: 0..255, optional leading "+".
std::optional<std::uint8_t> parse_capacity(std::string_view text);
// BAT1, BAT0, battery under <sys_root>/sys/class/power_supply, first that reads.
std::optional<std::uint8_t> read_battery_capacity(const std::filesystem::path& sys_root);

struct RgbaImage;
// A JPEG frame of the computer's screen as RGBA; absurd sizes are refused
// from the header before decoding.
std::optional<RgbaImage> decode_jpeg_rgba(std::string_view jpeg);

// The visualizer strip is on screen somewhere.
bool viz_strip_visible(const DeckApp& app);

// What the tick needs of the toolkit, so that it runs without a window.
struct TickIo {
  std::optional<float> native_ppp;
  bool escape_pressed = false;
  std::function<void(float)> set_zoom;
  std::function<void(bool)> apply_theme;
  // Ask for the next frame within this many ms.
  std::function<void(int)> request_repaint;
  std::filesystem::path sys_root = "/";
};

inline constexpr std::size_t kInputEventsPerFrame = 512;

void frame_tick(DeckApp& app, TickInstant now, const TickIo& io);

// The steps of the tick that tests drive on their own.
void drain_job_results(DeckApp& app, TickInstant now);
void expire_stale_flags(DeckApp& app, TickInstant now);
void start_periodic_jobs(DeckApp& app, TickInstant now);
// The computer's screen: kept streaming while its page is shown, the newest
// frame decoded into the texture; dropped on every other page.
void keep_screen_stream(DeckApp& app, TickInstant now);
// Drops the stream (its thread stops after the current request) and the
// texture.
void drop_screen_stream(DeckApp& app);

}  // namespace vtl
