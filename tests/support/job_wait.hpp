#pragma once
// Waiting for the one message a real job thread sends, then applying it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/deck_app_fixture.hpp"

namespace vtl::test {

inline void apply_next_job_result(AppFixture& f, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (auto msg = f.app.job_rx.try_recv()) {
      f.apply(std::move(*msg));
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ADD_FAILURE() << "no job result";
}

}  // namespace vtl::test
