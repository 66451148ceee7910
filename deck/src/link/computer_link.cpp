/*
 * Handles the deck's computers: finding them, pairing, choosing the active one, and sending it
 * power and screen commands. Network calls run on job threads with copies of what they need, and
 * their outcomes come back as JobMsg values through job_tx, so the jobs do not touch the app
 * state. In-flight flags keep a second scan or pairing from starting beside the first. Changing
 * the active computer resets what was known of the old one and raises the generation, which marks
 * its outstanding jobs as void.
 */
#include "link/computer_link.hpp"

#include "api/daemon_api.hpp"
#include "app/tick.hpp"
#include "discovery/discovery.hpp"
#include "i18n/tr.hpp"
#include "input/stream_control.hpp"
#include "link/active_computer.hpp"
#include "link/computers.hpp"
#include "notifications/notifications.hpp"
#include "link/pairing.hpp"
#include "util/text.hpp"
#include "gamepad/gamepad.hpp"
#include "screen/screen.hpp"
#include "control/control.hpp"

namespace vtl {

using namespace std::chrono_literals;

void start_computer_scan(DeckApp& app, Instant now) {
  LinkState& l = app.link;
  if (l.scan_in_flight) return;
  l.scan_in_flight = true;
  // Emptied at the start, so results of an earlier scan do not mix with the new ones.
  l.found_computers.clear();
  auto probe = app.services.discovery_probe;
  auto tx = app.job_tx;
  const bool started = spawn_job([probe, tx] {
    // Only the app's own services probe the network; a state built without
    // them (tests) sends nothing.
    const ProbeOptions options = probe ? probe() : ProbeOptions{};
    tx.send(JobMsg::Discovered{discover_computers(options)});
  });
  if (!started) {
    // No job means no Discovered message, so the flag is cleared here; left set, it would block
    // later scans.
    l.scan_in_flight = false;
    show_spawn_failure(app, now);
  }
}

namespace {

// Ping first, so that a wrong address never receives the password.
Result<PairResponse> ping_then_pair(const PairingJobArgs& args, const DaemonLimits& limits) {
  const std::string base = normalize_daemon_url(args.address);
  auto ping = ping_daemon(base, limits);
  // A failed ping ends the attempt with its own error text, and the pairing request is not made.
  if (!ping) return err(ping.error_text());
  return pair_with_daemon(base, args.password, args.client_name, args.client_id, limits).to_result();
}

}  // namespace

void start_pairing(DeckApp& app, Instant now) {
  LinkState& l = app.link;
  if (l.pair_in_flight) return;
  // The form is checked before any job starts, so a missing address or password is answered at
  // once and leaves pair_in_flight unset.
  auto checked = check_pairing_form(l.pair_address, l.pair_name, l.pair_password, app.config.device_name,
                                    app.config.client_id);
  if (auto* problem = std::get_if<PairingProblem>(&checked)) {
    l.pair_message = *problem == PairingProblem::no_address
                         ? tr(app.lang, "укажите адрес компьютера", "enter the computer address")
                         : tr(app.lang, "введите пароль", "enter the password");
    return;
  }
  l.pair_in_flight = true;
  l.pair_message.clear();
  auto tx = app.job_tx;
  const bool started =
      spawn_job([args = std::get<PairingJobArgs>(std::move(checked)), limits = app.services.daemon_limits, tx]() mutable {
        Result<PairResponse> outcome = ping_then_pair(args, limits);
        // Wipes the job's own copy as soon as the pairing call is done with it, before the outcome
        // is sent. The lambda is mutable so that it can do this and move the address out.
        wipe_secret(args.password);
        tx.send(JobMsg::Paired{std::move(args.address), std::move(outcome)});
      });
  if (!started) {
    // As with the scan, a job that did not start sends no message that could end the wait.
    l.pair_in_flight = false;
    show_spawn_failure(app, now);
  }
}

// The config must already name the new active computer, or none, when this is called, because the
// pad settings below are read from it.
void reset_for_new_active_computer(DeckApp& app, Instant now) {
  LinkState& l = app.link;
  // Jobs still out for the previous computer are void from here on.
  ++l.generation;
  l.computer_status.reset();
  ++l.status_revision;
  l.status_error.clear();
  // The old computer's request no longer counts, so it must not pass for one made to the new
  // computer.
  l.status_in_flight = false;
  // Both times are set back so that the new computer does not look freshly heard from or just
  // asked.
  l.status_received_at = now - 60s;
  l.status_requested_at = now - 5s;

  forget_live_notifications(app, now);

  drop_screen_stream(app);

  forget_computer_apps(app);

  l.pad_live = false;
  // The old stream is switched off and its target removed here; send_pad_stream_target comes last,
  // once active_pad holds the new computer's pad.
  app.pad_commands.send(pad_live_message(false));
  app.pad_commands.send(pad_target_message(std::nullopt));
  const HostConfig* active = active_computer(app.config);
  // Without an active computer the pad is cleared too, rather than left from the previous one.
  app.gamepad.active_pad = active ? active->pad : std::nullopt;

  app.ha.entities.clear();
  // Goes back together with the list, so that the emptied list is not taken for a loaded one.
  app.ha.loaded = false;

  send_pad_stream_target(app, now);
}

void select_active_computer(DeckApp& app, std::string_view id, Instant now) {
  const HostConfig* host = find_computer(app.config, id);
  // An unknown id changes nothing: no save, no reset and no toast.
  if (!host) return;
  // Copied before the config is changed and saved, so the toast does not depend on the pointer
  // staying valid.
  const std::string name = host->name;
  app.config.active_host = host->id;
  sync_and_save_config(app, now);
  reset_for_new_active_computer(app, now);
  // Russian only by design.
  show_toast_text(app, "компьютер: " + name, ToastKind::Info, now);
}

void cycle_active_computer(DeckApp& app, std::int32_t step, Instant now) {
  // When the config yields no id for this step, the active computer stays as it is.
  if (auto id = cycled_computer_id(app.config, step)) select_active_computer(app, *id, now);
}

void forget_active_computer(DeckApp& app, std::string_view id, Instant now) {
  // The id gets its own string, since the view may point into the entry being removed. Removal
  // comes before the reset so that the reset sees the computer that is active afterwards.
  forget_computer(app.config, std::string(id));
  reset_for_new_active_computer(app, now);
  sync_and_save_config(app, now);
  show_toast(app, tr(app.lang, "компьютер забыт", "computer forgotten"), ToastKind::Info, now);
}

std::optional<DaemonClient> client_for_computer(const DeckApp& app, const std::optional<std::string>& host) {
  const HostConfig* h = computer_for_bind(app.config, host);
  // Gives no client and shows no toast, unlike active_computer_client; telling the user is left to
  // the caller.
  if (!h) return std::nullopt;
  return new_daemon_client(h->url, h->token);
}

std::string active_computer_name(const DeckApp& app) {
  // The configured name wins; the name from the last status serves only when no computer is active
  // in the config.
  if (const HostConfig* h = active_computer(app.config)) return h->name;
  if (app.link.computer_status) return app.link.computer_status->name;
  return tr(app.lang, "нет компьютера", "no computer");
}

bool active_computer_online(const DeckApp& app, Instant now) {
  // Needs both a status and its time of arrival, so a status kept from long ago does not by itself
  // mean online.
  return is_computer_online(app.link.computer_status.has_value(), app.link.status_received_at, now);
}

std::optional<DaemonClient> active_computer_client(DeckApp& app, Instant now) {
  if (const HostConfig* host = active_computer(app.config)) return new_daemon_client(host->url, host->token);
  show_toast(app, tr(app.lang, "нет активного компьютера", "no active computer"), ToastKind::Error, now);
  return std::nullopt;
}

void start_power_command(DeckApp& app, PowerAction action, Instant now) {
  std::optional<DaemonClient> client = active_computer_client(app, now);
  // The toast about the missing computer has already been shown by active_computer_client.
  if (!client) return;
  // Client, language and command text are copied into the job because it can outlive this call.
  const bool started = spawn_job([client = std::move(*client), lang = app.lang,
                                  wire = std::string(power_action_info(action).wire), tx = app.job_tx] {
    auto reply = send_power_command(client, wire);
    // Only a starting value: both branches below replace it.
    Result<std::string> text = err("");
    if (!reply)
      text = err(reply.error_text());
    else
      text = reply_message(reply.value()).value_or(tr(lang, "готово", "done"));
    tx.send(JobMsg::TextResult{std::move(text)});
  });
  if (!started) show_spawn_failure(app, now);
}

void apply_power_frame(DeckApp& app, const PowerFrame& frame, Instant now) {
  LinkState& l = app.link;
  if (frame.run_now) {
    // Cleared before the command starts, so a confirmed action is not left waiting for an answer.
    l.pending_power_action.reset();
    start_power_command(app, *frame.run_now, now);
  }
  if (frame.ask) l.pending_power_action = frame.ask;
  // Applied last, so a cancel wins over a question raised in the same frame.
  if (frame.cancel) l.pending_power_action.reset();
}

}  // namespace vtl

namespace vtl {

MonitorStatus current_monitor_status(const DeckApp& app) {
  MonitorStatus m;
  if (app.link.computer_status) m = app.link.computer_status->monitor;
  // Zero counts as not set, field by field: a status of 1920 by 1080 with fps 0 and quality 0
  // becomes 1920 by 1080 at 15 and 75.
  if (m.width == 0) m.width = 1280;
  if (m.height == 0) m.height = 800;
  if (m.fps == 0) m.fps = 15;
  if (m.quality == 0) m.quality = 75;
  return m;
}

namespace {

// Runs `body(client)` on a job thread for the active computer; false (and
// a toast) when there is none.
template <class Body>
bool run_for_active_computer(DeckApp& app, Instant now, Body body) {
  const HostConfig* host = active_computer(app.config);
  if (!host) {
    show_toast(app, tr(app.lang, "сначала подключите компьютер", "connect a computer first"), ToastKind::Error, now);
    return false;
  }
  // The origin is taken now, on the calling thread, so the reply carries the computer that was
  // asked even if another is active when it arrives.
  const bool started = spawn_job([client = new_daemon_client(host->url, host->token), origin = current_origin(app),
                                  tx = app.job_tx, body = std::move(body)] { tx.send(body(client, origin)); });
  if (!started) show_spawn_failure(app, now);
  return started;
}

}  // namespace

void request_screen_start(DeckApp& app, const MonitorStartRequest& request, Instant now) {
  // The request is captured by value because the job may run after this function returns. The
  // result can be ignored: either failure has already been shown.
  run_for_active_computer(app, now, [request](const DaemonClient& c, const JobOrigin& o) {
    return JobMsg(JobMsg::MonitorStarted{o, start_monitor_stream(c, request).to_result()});
  });
}

void request_screen_stop(DeckApp& app, Instant now) {
  // The stop reply carries its origin as the start reply does, so one from a computer since
  // replaced can be told apart.
  run_for_active_computer(app, now, [](const DaemonClient& c, const JobOrigin& o) {
    return JobMsg(JobMsg::MonitorStopped{o, stop_monitor_stream(c).to_result()});
  });
}

}  // namespace vtl
