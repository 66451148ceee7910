#include "bluetooth/bluetooth.hpp"

#include "app/deck_app.hpp"
#include "i18n/tr.hpp"

namespace vtl {

void apply_bluetooth_msg(DeckApp& app, JobMsg::Bluetooth& m, Instant now) {
  BluetoothState& b = app.bt;
  b.in_flight = false;
  if (!is_current_origin(app, m.origin)) return;
  if (!m.result) {
    b.requested_at = now;
    b.message = m.result.error().find("timeout") != std::string::npos
                    ? tr(app.lang, "компьютер не ответил вовремя", "the computer did not answer in time")
                    : m.result.error();
    return;
  }
  BluetoothStatus s = std::move(m.result).value();
  b.message = s.error;
  if (!s.action_running && s.action_seq > b.seq_shown && !s.action_message.empty()) {
    b.seq_shown = s.action_seq;
    b.action_at.reset();
    show_toast(app, s.action_message, s.action_ok ? ToastKind::Info : ToastKind::Error, now);
  }
  b.status = std::move(s);
}

void apply_bluetooth_msg(DeckApp& app, JobMsg::BluetoothAction& m, Instant now) {
  BluetoothState& b = app.bt;
  if (!is_current_origin(app, m.origin)) {
    b.action_at.reset();
    return;
  }
  b.requested_at = now;
  if (!m.result) {
    b.action_at.reset();
    return show_toast_text(app, m.result.error(), ToastKind::Error, now);
  }
  auto [message, pending] = std::move(m.result).value();
  if (pending) return;
  b.action_at.reset();
  b.message.clear();
  show_toast_text(app, std::move(message), ToastKind::Info, now);
}

}  // namespace vtl
