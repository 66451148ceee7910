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

void frame_tick(DeckApp& app, TickInstant now, const TickIo& io);

// The steps of the tick that tests drive on their own.
void drain_job_results(DeckApp& app, TickInstant now);
void expire_stale_flags(DeckApp& app, TickInstant now);
void start_periodic_jobs(DeckApp& app, TickInstant now);

}  // namespace vtl
