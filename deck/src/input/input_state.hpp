#pragma once
#include <string>
#include <vector>

#include "app/clock.hpp"
#include "input/input_feed.hpp"
#include "input/input_messages.hpp"
#include "input/touch_sources.hpp"

namespace vtl {

struct InputState {
  // What the input threads last reported: snapshot, trackpads, devices,
  // notices.
  InputFeed feed;
  // The start-up scan's status codes ("no-devices", "deck-hidraw"), kept once.
  std::vector<std::string> input_status_codes;
  Instant last_deck_input_at;
  bool hidraw_active = false;
  bool escape_pressed = false;  // this frame held an Escape key press
  // The touchscreen's two ways to the binds, kept to one.
  TouchSources touch_sources;
};

}  // namespace vtl
