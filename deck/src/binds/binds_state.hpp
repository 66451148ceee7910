#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "app/clock.hpp"
#include "binds/bind.hpp"

namespace vtl {

// The bind being written while the bind editor is open.
struct BindEditor {
  std::string name;
  std::string codes_text;         // a combo's codes as typed; read only for a combo
  std::string label_text;         // a combo's label as typed
  std::string button_code_text;   // of the last button trigger loaded; unread
  std::string button_label_text;  // likewise
  std::optional<std::string> bind_id;  // none: a new bind
  Trigger trigger;
  Action action;
  bool enabled = true;
  // The http headers as the user types them: seeded from the action's map,
  // parsed into it on every change and never rebuilt over the typing, so a
  // header can be typed key by key. None until an http action is shown.
  std::optional<std::string> headers_text;
};

// The last key press received, for the gamepad page.
struct KeyPress {
  std::string label;
  std::uint16_t code = 0;
  Instant at;
};

struct BindState {
  std::optional<BindEditor> bind_editor;
  bool capture_mode = false;
  std::optional<Instant> capture_started_at;
  // When a capture last took a gesture; a capture start clears it.
  std::optional<Instant> last_gesture_capture;
  // VTL_BIND until the binds page takes it.
  std::optional<std::string> bind_to_open;
  bool bind_to_open_shell = false;
  // Searches kept while the application runs, never saved.
  std::string binds_search;
  std::string action_app_search;
  std::string action_ha_search;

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
