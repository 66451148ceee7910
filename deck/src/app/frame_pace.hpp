#pragma once
// The window loop's pace: when the next frame may start. Whatever the buffer
// swap does (vsync refused, or granted and not honoured), no frame starts
// sooner than one refresh of the display after the last one started; a
// frame's own delay counts from its end, as the frame asked.
#include <chrono>

#include "app/clock.hpp"

namespace vtl {

struct FramePace {
  Clock::duration period{};  // one refresh of the display
  Instant last_start;        // the last frame's start
  Instant wanted;            // what the last frame asked for: its end plus its delay
};

// One refresh at `hz` frames per second; 60 Hz when the display does not say
// (0 or less).
Clock::duration refresh_period(int hz);

// When the next frame starts. `soon`: input, a wake-up or input still to be
// handed to the toolkit; the frame then comes at the next refresh, at once
// when the last frame is older than a refresh. Otherwise when the last frame
// asked for it, but no sooner than the next refresh either.
Instant next_frame_at(const FramePace& pace, bool soon);

// The frame's own delay: `asked_ms` after `end` (0 or less: the next refresh).
void frame_asked(FramePace& pace, Instant end, int asked_ms);

// Whether a background result wakes the frame loop at once. Within 2 s of
// the last input a person waits for the answer to what they did; otherwise
// the result is taken at the next frame the pace asks for (350 ms at most
// on an idle desktop), so polls of a computer that does not answer leave an
// idle page idle.
bool result_wakes_at_once(Instant last_input, Instant now);

// Whole milliseconds to wait from `now` until `due`, rounded up so a wait
// never ends early; 0 when due.
int ms_until(Instant due, Instant now);

}  // namespace vtl
