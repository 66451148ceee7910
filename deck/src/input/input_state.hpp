#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/clock.hpp"

namespace vtl {

struct InputEvent {
  int code = 0;
};

// To the input coordinator: where the controller stream goes (the
// computer's host, its API port plus one, the pad and its secret), no
// target, or the live flag.
struct PadStreamControl {
  enum class Kind { Target, NoTarget, Live } kind = Kind::NoTarget;
  std::string host;
  std::uint16_t port = 0;
  std::string pad_id;
  std::string secret;
  bool live = false;
};

struct InputState {
  Instant last_deck_input_at;
  bool hidraw_active = false;
  bool escape_pressed = false;  // this frame held an Escape key press
  // The last device scan: the names of the devices opened and its status
  // codes. Empty until the scan reports; the home page warns meanwhile.
  std::vector<std::string> input_device_names;
  std::vector<std::string> input_status_codes;
};

}  // namespace vtl
