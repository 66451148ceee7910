#pragma once
// What the UI thread keeps of the input threads' reports: the controller
// snapshot, the trackpad view, the device list and the readers' notices.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/input/hook_state.hpp"
#include "input/input_messages.hpp"

namespace vtl {

struct TrackpadView {
  bool touch = false;  // the last sample's own flag
  std::uint16_t pressure = 0;
  std::uint64_t samples = 0;
  std::uint64_t touching_samples = 0;
  struct Touch {
    float x = 0, y_down = 0;  // as the sample's
    std::chrono::steady_clock::time_point at;
  };
  std::optional<Touch> last_touch;
};

inline constexpr std::size_t kReaderNoticesKept = 4;

struct InputFeed {
  PadState input_snapshot;
  std::array<TrackpadView, 2> trackpad_view;
  std::vector<std::string> input_device_names;
  bool has_gamepad = false;
  std::vector<std::string> reader_notices;  // distinct, oldest first
};

// Applies a Snapshot, Trackpad, Devices or ReaderNotice event (others are
// left alone). True when it counts as fresh input from the deck's controls:
// a snapshot that differs from the last one, or a touching trackpad sample.
bool apply_input_feed(InputFeed& feed, const InputEvent& event, std::chrono::steady_clock::time_point now);

// The latest device report says the controller is read through its raw node.
bool hidraw_in_use(const std::vector<std::string>& labels);

// Whether an event should wake the frame loop: an idle snapshot equal to the
// one before does not. `last` is the caller's memory of that snapshot.
bool input_event_wakes(const InputEvent& event, std::optional<PadState>& last);

// The pointer's sticks and d-pad from the controller snapshot.
PadAxes pad_axes_from_snapshot(const PadState& state);

}  // namespace vtl
