/*
 * Turns flags, action names, replies and icon names into results without keeping state of its own.
 * Only apply_bluetooth_action_locally changes anything, namely the status its caller passes in.
 * Action names are matched exactly, so an unknown one leaves that status as it was.
 */
#include "bluetooth/bluetooth_rules.hpp"

#include <algorithm>

namespace vtl {

using namespace std::chrono_literals;

std::chrono::seconds bluetooth_poll_interval(bool action_pending, bool discovering) {
  // A pending action wins over scanning, so both together give 1 s.
  if (action_pending) return 1s;
  return discovering ? 2s : 4s;
}

void apply_bluetooth_action_locally(BluetoothStatus& s, std::string_view action, std::string_view address) {
  if (action == "scan") s.powered = s.discovering = true;
  else if (action == "power_off") s.powered = s.discovering = false;
  else if (action == "power_on") s.powered = true;
  else if (action == "scan_off") s.discovering = false;
  // Without an address there is no device to edit, so adapter actions end here.
  if (address.empty()) return;
  auto& devices = s.devices;
  if (action == "remove") {
    std::erase_if(devices, [&](const BluetoothDevice& d) { return d.address == address; });
    return;
  }
  const auto d = std::find_if(devices.begin(), devices.end(), [&](const BluetoothDevice& x) { return x.address == address; });
  // Devices are edited, never added: an address not in the list changes nothing.
  if (d == devices.end()) return;
  if (action == "pair") d->paired = true;
  else if (action == "trust") d->trusted = true;
  else if (action == "untrust") d->trusted = false;
  else if (action == "connect") d->connected = true;
  else if (action == "disconnect") d->connected = false;
  else if (action == "pair_connect") d->paired = d->connected = d->trusted = true;
}

std::pair<std::string, bool> bluetooth_action_reply(const nlohmann::json& reply, UiLang lang) {
  std::string text = tr(lang, "готово", "done");
  // These defaults survive a reply that is not an object or a key of another type: "started": 1
  // still gives false.
  bool started = false;
  if (reply.is_object()) {
    if (auto m = reply.find("message"); m != reply.end() && m->is_string()) text = m->get<std::string>();
    if (auto s = reply.find("started"); s != reply.end() && s->is_boolean()) started = s->get<bool>();
  }
  return {std::move(text), started};
}

char32_t bluetooth_device_glyph(std::string_view icon) {
  if (icon.starts_with("audio-")) return 0xE310;
  if (icon.find("keyboard") != std::string_view::npos) return 0xE312;
  if (icon.find("mouse") != std::string_view::npos || icon.find("pointing") != std::string_view::npos) return 0xE323;
  return 0xE1A7;
}

}  // namespace vtl
