#pragma once
// The fake daemon's Bluetooth as a small script: an action answers that it
// started, the next status polls say it runs, then one reports its outcome
// under action_seq + 1. A scan's list changes between polls: devices are
// found and go out of range.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/fake_daemon.hpp"

namespace vtl::test {

class ScriptedBluetooth {
 public:
  // Takes over GET /api/v1/bluetooth and POST /api/v1/bluetooth/action;
  // `status` is the state before any action.
  ScriptedBluetooth(FakeDaemon& daemon, nlohmann::json status, int running_polls = 2);

  // A device the scan found, listed at `at` from the next poll on.
  void found(nlohmann::json device, std::size_t at);
  // A device gone out of range, no longer listed.
  void gone(const std::string& address);

  // The actions received, as "action address".
  std::vector<std::string> actions() const;
  nlohmann::json status() const;

 private:
  struct Shared {
    mutable std::mutex mu;
    nlohmann::json status;
    int running_polls = 0;
    int left = 0;
    std::string running;
    std::vector<std::string> actions;
  };
  std::shared_ptr<Shared> s_ = std::make_shared<Shared>();
};

}  // namespace vtl::test
