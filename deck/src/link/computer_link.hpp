#pragma once
// The daemon link's operations on the application state: the LAN scan,
// pairing, switching and forgetting computers, and the power commands.
// Each runs on the UI thread; network work goes to a job thread.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api/daemon_client.hpp"
#include "app/deck_app.hpp"
#include "link/power.hpp"

namespace vtl {

// Starts a scan unless one runs; empties the found list.
void start_computer_scan(DeckApp& app, Instant now);

// The form's "connect": checks the fields (setting pair_message) or starts
// the ping-then-pair job.
void start_pairing(DeckApp& app, Instant now);

// Makes the paired computer with exactly this id active and forgets what
// was fetched from the previous one. Unknown ids do nothing.
void select_active_computer(DeckApp& app, std::string_view id, Instant now);

// The computer `step` places further in the list, wrapping.
void cycle_active_computer(DeckApp& app, std::int32_t step, Instant now);

// The computers page's "forget" (always the active computer).
void forget_active_computer(DeckApp& app, std::string_view id, Instant now);

// The data of the previous computer dropped whenever the active one changes:
// status, notifications, card swipes, screen stream, application list, the
// controller stream (turned off), Home Assistant entities; then the new
// computer's pad becomes current and the stream target is sent.
void reset_for_new_active_computer(DeckApp& app, Instant now);

// A bind's computer (by id or ASCII-case name), else the active one.
std::optional<DaemonClient> client_for_computer(const DeckApp& app, const std::optional<std::string>& host);

// The client of the active computer for a job a page starts; without one
// the error toast "no active computer" and none, so that nothing starts.
std::optional<DaemonClient> active_computer_client(DeckApp& app, Instant now);

// The active computer's name, else the held status's, else "no computer".
std::string active_computer_name(const DeckApp& app);

// The online rule for the active computer.
bool active_computer_online(const DeckApp& app, Instant now);

// The power section's outcome of one frame, carried out after drawing.
struct PowerFrame {
  std::optional<PowerAction> run_now;
  std::optional<PowerAction> ask;
  bool cancel = false;
};
void apply_power_frame(DeckApp& app, const PowerFrame& frame, Instant now);

// POST /api/v1/power on a job thread; the result comes back as TextResult.
void start_power_command(DeckApp& app, PowerAction action, Instant now);

}  // namespace vtl

namespace vtl {

// The held status's monitor with unknown values read as 1280 × 800 at 15 fps
// and quality 75; a stopped monitor of those values when no status is held.
MonitorStatus current_monitor_status(const DeckApp& app);

// The screen's start and stop jobs for the active computer; their results
// come back as MonitorStarted and MonitorStopped.
void request_screen_start(DeckApp& app, const MonitorStartRequest& request, Instant now);
void request_screen_stop(DeckApp& app, Instant now);


}  // namespace vtl
