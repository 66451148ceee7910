/*
 * Starts the Bluetooth requests and holds the bodies that run on the job thread. The two UI-side
 * functions mark the state as busy before starting a job and undo the mark if it doesn't start.
 * Each job takes the origin current at the start, so its result can later be matched to the
 * computer it was meant for.
 */
#include "api/daemon_api.hpp"
#include "app/deck_app.hpp"
#include "bluetooth/bluetooth.hpp"
#include "bluetooth/bluetooth_rules.hpp"

namespace vtl {

JobMsg bluetooth_status_job(const DaemonClient& client, const JobOrigin& origin) {
  return JobMsg(JobMsg::Bluetooth{origin, fetch_bluetooth(client)});
}

JobMsg bluetooth_action_job(const DaemonClient& client, const JobOrigin& origin, const std::string& action,
                            const std::string& address, UiLang lang) {
  // This is the overload that takes a client and talks to the daemon, not the one below that takes
  // the app.
  auto reply = send_bluetooth_action(client, action, address);
  if (!reply) return JobMsg(JobMsg::BluetoothAction{origin, err(reply.error_text())});
  return JobMsg(JobMsg::BluetoothAction{origin, bluetooth_action_reply(reply.value(), lang)});
}

void refresh_bluetooth_state(DeckApp& app, Instant now) {
  BluetoothState& b = app.bt;
  if (b.in_flight) return;
  const HostConfig* host = active_host(app.config);
  if (!host || !app.jobs) {
    b.error = tr(app.lang, "сначала выберите компьютер", "choose a computer first");
    return;
  }
  b.in_flight = true;
  b.requested_at = now;
  const bool started = app.jobs->daemon_job(
      *host, "bluetooth", [origin = current_origin(app)](const DaemonClient& c) { return bluetooth_status_job(c, origin); });
  if (!started) {
    // Left set, the flag would make the next refresh return early although nothing is running.
    b.in_flight = false;
    show_spawn_failure(app, now);
  }
}

void send_bluetooth_action(DeckApp& app, const std::string& action, const std::string& address, Instant now) {
  BluetoothState& b = app.bt;
  b.confirm_remove.reset();
  const HostConfig* host = active_host(app.config);
  if (!host || !app.jobs)
    return show_toast(app, tr(app.lang, "нет активного компьютера", "no active computer"), ToastKind::Error, now);
  if (b.status) apply_bluetooth_action_locally(*b.status, action, address);
  b.pending = BluetoothPending{action, address};
  // Remembers the last outcome already known. With action_seq 7 held, only a status with 8 or more
  // can report this action's end.
  b.seen_action_seq = b.status ? b.status->action_seq : 0;
  b.pending_since = now;
  const bool started = app.jobs->daemon_job(
      *host, "bluetooth_action",
      [origin = current_origin(app), action, address, lang = app.lang](const DaemonClient& c) {
        return bluetooth_action_job(c, origin, action, address, lang);
      });
  if (!started) {
    b.pending.reset();
    b.pending_since.reset();
    show_spawn_failure(app, now);
  }
}

}  // namespace vtl
