#pragma once
// The Bluetooth page's decisions, without drawing: when to poll, what a
// device card shows and which buttons it has, and the taps of a frame.
#include <optional>
#include <string>
#include <vector>

#include "api/records.hpp"
#include "app/clock.hpp"
#include "bluetooth/bluetooth_state.hpp"
#include "i18n/tr.hpp"
#include "theme/palette.hpp"

namespace vtl {

struct DeckApp;

// Online, and no request yet or the last one more than the interval ago.
bool bluetooth_poll_due(const BluetoothState& b, bool online, Instant now);
// When the page wants its next frame without input.
std::chrono::milliseconds bluetooth_repaint_after(const BluetoothState& b);

struct BadgeView {
  std::string text;
  Colour colour;
};

// What a tap on a device button does.
struct BluetoothTap {
  enum class Kind { Send, AskRemove, CancelRemove } kind = Kind::Send;
  std::string action;  // for Send
};
struct DeviceButton {
  std::string label;
  bool filled = false;  // the accent-filled kind, else the themed one
  BluetoothTap tap;
};

struct DeviceCardView {
  char32_t glyph = 0;
  Colour glyph_colour;
  std::string name;
  std::string address;
  std::vector<BadgeView> badges;  // state, battery
  bool working = false;           // the pending action is this device's
  std::optional<Colour> signal_colour;
  std::string signal_text;
  bool connected = false;
  std::vector<DeviceButton> buttons;  // right to left
};
DeviceCardView device_card_view(const BluetoothState& b, const BluetoothDevice& d, const Palette& p, UiLang lang);

// The taps of one frame, carried out after the page is drawn.
struct BluetoothTaps {
  bool refresh = false;
  struct Send {
    std::string action, address;
  };
  std::optional<Send> send;  // the last one wins
  // Set: the removal question moves to that device; set to none: it closes.
  std::optional<std::optional<std::string>> confirm_remove;
};
void apply_bluetooth_taps(DeckApp& app, const BluetoothTaps& taps, Instant now);

}  // namespace vtl
