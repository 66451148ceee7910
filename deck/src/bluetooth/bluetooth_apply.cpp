/*
 * Brings job results into app.bt on arrival. A status reply replaces the held status and may also
 * finish the pending action; an action reply finishes it directly unless the computer reports it
 * as started.
 */
#include "bluetooth/bluetooth.hpp"

#include "api/http_agent.hpp"
#include "app/deck_app.hpp"
#include "i18n/tr.hpp"

namespace vtl {

namespace {
void forget_pending(BluetoothState& b) {
  b.pending.reset();
  b.pending_since.reset();
}
}  // namespace

void apply_bluetooth_msg(DeckApp& app, JobMsg::Bluetooth& m, Instant now) {
  BluetoothState& b = app.bt;
  // Cleared before the origin check, otherwise a reply from a computer since left would keep
  // blocking refreshes.
  b.in_flight = false;
  if (!is_current_origin(app, m.origin)) return;
  if (!m.result) {
    b.requested_at = now;
    b.error = is_time_out(m.result.error().curl_code)
                  ? tr(app.lang, "компьютер не ответил вовремя", "the computer did not answer in time")
                  : m.result.error_text();
    return;
  }
  BluetoothStatus s = std::move(m.result).value();
  b.error = s.error;
  // With 4 seen, a finished action numbered 5 shows its message once; later statuses still
  // carrying 5 fail the comparison.
  if (!s.action_running && s.action_seq > b.seen_action_seq && !s.action_message.empty()) {
    b.seen_action_seq = s.action_seq;
    forget_pending(b);
    show_toast(app, s.action_message, s.action_ok ? ToastKind::Info : ToastKind::Error, now);
  }
  b.status = std::move(s);
}

void apply_bluetooth_msg(DeckApp& app, JobMsg::BluetoothAction& m, Instant now) {
  BluetoothState& b = app.bt;
  if (!is_current_origin(app, m.origin)) {
    forget_pending(b);
    return;
  }
  // Restarts the poll interval from this reply.
  b.requested_at = now;
  if (!m.result) {
    forget_pending(b);
    return show_toast_text(app, m.result.error(), ToastKind::Error, now);
  }
  auto [message, started] = std::move(m.result).value();
  // Started: the outcome comes with a later status.
  if (started) return;
  forget_pending(b);
  b.error.clear();
  show_toast_text(app, std::move(message), ToastKind::Info, now);
}

}  // namespace vtl
