/*
 * Decides when the Bluetooth page polls and repaints, builds each device card as plain data and
 * carries out the collected taps. device_card_view only reads the state; the changes happen in
 * apply_bluetooth_taps, which passes requests on to refresh_bluetooth_state and
 * send_bluetooth_action.
 */
#include "bluetooth/bluetooth_model.hpp"

#include "app/deck_app.hpp"
#include "app/tick.hpp"
#include "bluetooth/bluetooth.hpp"
#include "bluetooth/bluetooth_rules.hpp"

namespace vtl {

using namespace std::chrono_literals;

namespace {
bool discovering(const BluetoothState& b) { return b.status && b.status->discovering; }
}  // namespace

bool bluetooth_poll_due(const BluetoothState& b, bool online, Instant now) {
  if (!online) return false;
  return !b.requested_at || more_than(*b.requested_at, now, bluetooth_poll_interval(b.pending.has_value(), discovering(b)));
}

std::chrono::milliseconds bluetooth_repaint_after(const BluetoothState& b) {
  // A pending action or a running scan halves the wait, so progress shows sooner.
  return b.pending || discovering(b) ? 1000ms : 2000ms;
}

DeviceCardView device_card_view(const BluetoothState& b, const BluetoothDevice& d, const Palette& p, UiLang lang) {
  DeviceCardView v;
  v.glyph = bluetooth_device_glyph(d.icon);
  v.glyph_colour = d.connected ? p.good : d.available ? p.muted : p.faint;
  v.name = d.name.empty() ? d.address : d.name;
  v.address = d.address;
  v.connected = d.connected;
  if (d.connected) {
    v.badges.push_back({tr(lang, "подключено", "connected"), p.good});
  } else {
    if (d.paired) v.badges.push_back({tr(lang, "спарено", "paired"), p.accent});
    if (!d.available) v.badges.push_back({tr(lang, "недоступно", "unavailable"), p.faint});
  }
  if (d.battery) v.badges.push_back({std::to_string(*d.battery) + "%", *d.battery >= 30 ? p.good : p.warn});
  // An adapter action is pending with an empty address, so it doesn't mark a device that has one.
  v.working = b.pending && b.pending->address == d.address;
  if (d.rssi && !d.connected) {
    // -75 dBm gets the faint colour, -70 and stronger the muted one.
    v.signal_colour = *d.rssi < -70 ? p.faint : p.muted;
    v.signal_text = std::to_string(*d.rssi) + " dBm";
  }
  using Kind = BluetoothTap::Kind;
  const DeviceButton ask_remove{tr(lang, "удалить", "remove"), false, {Kind::AskRemove, {}}};
  // The question replaces all other buttons of this card until it is answered. The first entry
  // ends up rightmost.
  if (b.confirm_remove == d.address) {
    v.buttons = {{tr(lang, "точно удалить", "remove it"), true, {Kind::Send, "remove"}},
                 {tr(lang, "отмена", "cancel"), false, {Kind::CancelRemove, {}}}};
  } else if (d.connected) {
    v.buttons = {{tr(lang, "отключить", "disconnect"), false, {Kind::Send, "disconnect"}}, ask_remove};
  } else {
    // A blocked device gets no connect button. An unpaired one sends "pair_connect", so one tap
    // does both steps.
    if (!d.blocked)
      v.buttons.push_back({tr(lang, "подключить", "connect"), true, {Kind::Send, d.paired ? "connect" : "pair_connect"}});
    v.buttons.push_back(ask_remove);
    if (!d.trusted) v.buttons.push_back({tr(lang, "доверять", "trust"), false, {Kind::Send, "trust"}});
  }
  return v;
}

void apply_bluetooth_taps(DeckApp& app, const BluetoothTaps& taps, Instant now) {
  // The outer optional says whether there was a tap, the inner one is the new value. Sending comes
  // last and closes the question again.
  if (taps.confirm_remove) app.bt.confirm_remove = *taps.confirm_remove;
  if (taps.refresh) {
    // Refresh returns early while a request runs; the empty time then keeps a poll due.
    app.bt.requested_at.reset();
    refresh_bluetooth_state(app, now);
  }
  if (taps.send) send_bluetooth_action(app, taps.send->action, taps.send->address, now);
}

}  // namespace vtl
