#pragma once
// A steady clock that moves only when told to; decisions take "now" as an
// argument, tests pass this clock's reading.
#include <chrono>

namespace vtl::test {

class ManualClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  explicit ManualClock(time_point start = time_point{} + std::chrono::hours(1)) : now_(start) {}
  time_point now() const { return now_; }
  void advance(std::chrono::steady_clock::duration d) { now_ += d; }
  void advance_s(double s) {
    now_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
  }

 private:
  time_point now_;
};

}  // namespace vtl::test
