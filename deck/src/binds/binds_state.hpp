#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "app/clock.hpp"
#include "binds/bind.hpp"

namespace vtl {

// The last key press received, for the gamepad page.
struct KeyPress {
  std::string label;
  std::uint16_t code = 0;
  Instant at;
};

struct BindState {
  bool editor_open = false;
  bool capture_mode = false;
  std::optional<Instant> capture_started_at;
  std::optional<std::string> bind_to_open;
  bool bind_to_open_shell = false;

  // What matching keeps of the deck's keys and gestures.
  std::set<std::uint16_t> held_codes;  // pressed and not yet released, all devices
  std::optional<KeyPress> last_key_press;
  std::optional<std::pair<GestureSpec, Instant>> last_gesture;
  // The trackpad of the last bind fired by a zone-limited trackpad gesture:
  // its click right after runs no bind.
  std::optional<std::pair<PadSide, Instant>> last_pad_gesture_bind;
};

// VTL_BIND: "<id>" or "<id>:shell".
struct BindToOpen {
  std::string id;
  bool shell = false;
};
std::optional<BindToOpen> parse_vtl_bind(const char* value);

}  // namespace vtl
