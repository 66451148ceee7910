#pragma once
// The UI thread's clock; every subsystem's state stamps its times with it.
#include <chrono>

namespace vtl {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;

}  // namespace vtl
