/*
 * Works out due times only from the instants passed in, never reading a clock: frame_asked stores
 * the frame's wish in FramePace, and next_frame_at weighs it against last_start plus period.
 */
#include "app/frame_pace.hpp"

#include <algorithm>
#include <climits>

namespace vtl {

Clock::duration refresh_period(int hz) {
  const int rate = hz > 0 ? hz : 60;
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
}

Instant next_frame_at(const FramePace& pace, bool soon) {
  const Instant floor = pace.last_start + pace.period;
  return soon ? floor : std::max(floor, pace.wanted);
}

void frame_asked(FramePace& pace, Instant end, int asked_ms) {
  pace.wanted = end + std::chrono::milliseconds(std::max(asked_ms, 0));
}

bool result_wakes_at_once(Instant last_input, Instant now) {
  // Input stamped after `now` was read on another thread is input just now.
  return now < last_input || now - last_input < std::chrono::seconds(2);
}

int ms_until(Instant due, Instant now) {
  if (due <= now) return 0;
  // With 16.2 ms left this gives 17; the cap then keeps a far-off due time within int.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - now).count();
  return static_cast<int>(std::min<long long>(left, INT_MAX));
}

}  // namespace vtl
