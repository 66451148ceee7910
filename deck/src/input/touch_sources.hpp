#pragma once
// One movement of the fingers on the touchscreen, one action. With the input
// group the touchscreen reaches the binds two ways: the window's own touches
// and the input threads' read of its event device, which posts a gesture
// when the last finger leaves a panel that reports only its slots. The
// window's recognition knows the keyboard, the popups and the hand, so it
// wins while the window gets the touches; the device's gesture acts only
// when the window got none.
//
// The rule, on the UI thread's clock: a touchscreen gesture from the input
// threads waits kTouchSourcesApart. It is dropped when the window had a touch
// from kTouchSourcesApart before its arrival until it is due (a touch event,
// or a frame with a window finger still down); otherwise it acts when due.
// So neither the order of the two nor a few frames between them matters.
// Trackpad gestures come only from the input threads and are not held.
#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "app/clock.hpp"
#include "app/input/raw_event.hpp"
#include "binds/bind.hpp"
#include "input/input_messages.hpp"

namespace vtl {

inline constexpr std::chrono::milliseconds kTouchSourcesApart{300};

struct TouchSources {
  std::set<std::uint64_t> window_fingers;  // down in the window
  std::optional<Instant> window_touched_at;
  struct Held {
    GestureSpec spec;
    Instant arrived;
  };
  std::vector<Held> held;  // oldest first
};

// A frame's window events, all of them, before anything takes any away (the
// own keyboard keeps the touches that land on it).
void note_window_touches(TouchSources& s, const std::vector<RawEvent>& events, Instant now);

// An event from the input threads: true when it is a touchscreen gesture,
// which is then held here instead of applied.
bool hold_device_gesture(TouchSources& s, const InputEvent& event, Instant now);

// The held gestures that are due and that no window touch made its own, in
// arrival order; those the window's touches made their own are dropped.
std::vector<GestureSpec> take_device_gestures(TouchSources& s, Instant now);

// When the oldest held gesture is due; none while nothing is held.
std::optional<Instant> device_gestures_due(const TouchSources& s);

}  // namespace vtl
