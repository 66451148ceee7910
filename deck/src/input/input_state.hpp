#pragma once
#include <cstdint>
#include <string>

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
};

}  // namespace vtl
