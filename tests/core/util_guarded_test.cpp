#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "util/guarded.hpp"

namespace vtl {
namespace {

TEST(PoisonMutex, BreaksOnlyWhenAHolderFails) {
  PoisonMutex m;
  { PoisonMutex::Lock lock(m); }
  {
    PoisonMutex::Lock lock(m);
    EXPECT_TRUE(lock.ok());
  }
  // Failing inside someone else's try block still breaks it; failing before
  // taking the lock does not.
  std::thread([&] {
    try {
      throw std::runtime_error("before");
    } catch (...) {
      PoisonMutex::Lock lock(m);
    }
  }).join();
  EXPECT_TRUE(PoisonMutex::Lock(m).ok());

  std::thread([&] {
    try {
      PoisonMutex::Lock lock(m);
      throw std::runtime_error("midway");
    } catch (...) {
    }
  }).join();
  PoisonMutex::Lock lock(m);
  EXPECT_FALSE(lock.ok());
}

}  // namespace
}  // namespace vtl
