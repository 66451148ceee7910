#pragma once
// What the UI thread sends the input coordinator about the gamepad stream.
#include <cstdint>
#include <optional>
#include <string>

#include "app/jobs.hpp"
#include "config/deck_config.hpp"
#include "input/input_messages.hpp"

namespace vtl {

inline PadStreamControl pad_live_message(bool on) { return PadStreamControl{PadStreamControl::Live{on}}; }
inline PadStreamControl pad_target_message(std::optional<PadTarget> target) {
  return PadStreamControl{PadStreamControl::Target{std::move(target)}};
}
// No target: built without an empty optional passed by value, which GCC 12
// takes for a maybe-uninitialised target once inlined.
inline PadStreamControl pad_no_target_message() { return PadStreamControl{PadStreamControl::Target{}}; }

// The target (or none), then the live flag: a new target streams at once.
void send_pad_stream(const Sender<PadStreamControl>& tx, std::optional<PadTarget> target, bool live);

}  // namespace vtl
