/*
 * Folds the results of status, pairing and scan jobs into the link state. A status reply passes
 * two gates, the origin check and the job's sequence number, before it replaces the held status. A
 * successful pairing stores the computer, makes it active and drops what belonged to the earlier
 * connection. The pairing and scan flags are cleared on arrival, whether the job succeeded or
 * failed, so that the next one can start.
 */
#include "link/link.hpp"

#include "app/deck_app.hpp"
#include "gamepad/gamepad.hpp"
#include "ha/ha.hpp"
#include "i18n/tr.hpp"
#include "link/active_computer.hpp"
#include "link/computer_link.hpp"
#include "link/computers.hpp"
#include "notifications/notifications.hpp"
#include "util/paths.hpp"
#include "util/text.hpp"

namespace vtl {

using namespace std::chrono_literals;

// Five seconds back is more than the one second poll_status waits for. A request still in flight
// keeps blocking until its flag clears.
void bring_status_poll_forward(DeckApp& app, Instant now) { app.link.status_requested_at = now - 5s; }

void apply_link_msg(DeckApp& app, JobMsg::Status& m, Instant now) {
  LinkState& l = app.link;
  if (!is_current_origin(app, m.origin)) return;
  // A forgotten job that answers late must not undo a newer reply, nor
  // free the flag of the job that replaced it.
  if (m.origin.seq == l.status_seq) l.status_in_flight = false;
  // After reply 7 was applied a late 6 stops here, so neither its data nor its error shows.
  if (m.origin.seq < l.status_seq_applied) return;
  l.status_seq_applied = m.origin.seq;
  if (!m.result) {
    l.status_error = m.result.error();
    return;
  }
  DaemonStatus status = std::move(m.result).value();
  l.status_error.clear();
  l.status_received_at = now;
  // Compares the old uptime with the new one, so this must come before the held status is replaced
  // below.
  if (l.computer_status && daemon_restarted(l.computer_status->uptime_secs, status.uptime_secs)) {
    forget_ha_data(app, now);
    restart_notifications(app, now);
  }
  if (HostConfig* h = active_host(app.config)) {
    h->last_seen_ms = now_ms();
    h->name = status.name;
  }
  l.computer_status = std::move(status);
  ++l.status_revision;
  check_virtual_pad_exists(app, now);
}

void apply_link_msg(DeckApp& app, JobMsg::Paired& m, Instant now) {
  LinkState& l = app.link;
  l.pair_in_flight = false;
  // A failed pairing keeps the fields so that the user can correct them.
  if (!m.result) {
    l.pair_message = m.result.error();
    show_toast_text(app, m.result.error(), ToastKind::Error, now);
    return;
  }
  const PairResponse& r = m.result.value();
  // Read before active_host is overwritten below; afterwards the two ids would always match.
  const bool other_computer = app.config.active_host != r.daemon_id;
  store_paired_computer(app.config, paired_computer(r.daemon_id, r.daemon_name, normalize_daemon_url(trim(m.address)),
                                                    r.token, now_ms()));
  app.config.active_host = r.daemon_id;
  sync_and_save_config(app, now);
  if (other_computer) {
    reset_for_new_active_computer(app, now);
  } else {
    // Same computer, new token or address: jobs still out used the old one.
    ++l.generation;
    l.computer_status.reset();
    ++l.status_revision;
    // A job still out carries the old generation, so its reply returns before it could clear this
    // flag.
    l.status_in_flight = false;
    bring_status_poll_forward(app, now);
  }
  wipe_secret(l.pair_password);
  l.pair_message.clear();
  l.pair_form_open = false;
  app.nav.page = Page::Home;
  ++app.nav.page_serial;
  show_toast_text(app, std::string(tr(app.lang, "подключено к", "connected to")) + " " + r.daemon_name, ToastKind::Info, now);
}

void apply_link_msg(DeckApp& app, JobMsg::Discovered& m, Instant /*now*/) {
  LinkState& l = app.link;
  l.scan_in_flight = false;
  if (!m.result) {
    l.pair_message = m.result.error();
    return;
  }
  l.found_computers = std::move(m.result).value();
  if (l.found_computers.empty())
    l.pair_message = tr(app.lang, "компьютер не найден. введите адрес вручную.", "no computer found. enter the address manually.");
}

}  // namespace vtl
