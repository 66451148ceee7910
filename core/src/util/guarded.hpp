#pragma once
// A mutex that remembers when a holder failed (threw) in the middle of its
// work. Such data may be half-updated, so callers treat it as unreadable
// instead of trusting it; the program keeps running.
#include <exception>
#include <mutex>

namespace vtl {

class PoisonMutex {
 public:
  class Lock {
   public:
    explicit Lock(PoisonMutex& m) : m_(m), lock_(m.mutex_), exceptions_(std::uncaught_exceptions()) {}
    ~Lock() {
      if (std::uncaught_exceptions() > exceptions_) m_.poisoned_ = true;
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    // False once any holder failed while holding the mutex.
    bool ok() const { return !m_.poisoned_; }

   private:
    PoisonMutex& m_;
    std::lock_guard<std::mutex> lock_;
    int exceptions_;
  };

 private:
  std::mutex mutex_;
  bool poisoned_ = false;  // written and read only under mutex_
};

}  // namespace vtl
