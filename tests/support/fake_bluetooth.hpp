#pragma once
// The fake daemon's Bluetooth as a small script: an action answers that it
// started, the next status polls say it runs, then one reports its outcome
// under action_seq + 1.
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
