/*
 * Plays a Bluetooth adapter through two FakeDaemon routes: a POST records the action and starts a
 * countdown, then GET polls run it down and publish the outcome. The handlers and the test's own
 * calls share one locked state, held by shared_ptr so that the routes may outlive this object.
 */
#include "support/fake_bluetooth.hpp"

#include <algorithm>

namespace vtl::test {

ScriptedBluetooth::ScriptedBluetooth(FakeDaemon& daemon, nlohmann::json status, int running_polls) {
  s_->status = std::move(status);
  s_->running_polls = running_polls;
  daemon.respond("POST", "/api/v1/bluetooth/action", [s = s_](const RecordedRequest& r) {
    const auto body = nlohmann::json::parse(r.body, nullptr, false);
    const std::string action = body.value("action", ""), address = body.value("address", "");
    std::lock_guard lock(s->mu);
    s->actions.push_back(action + " " + address);
    s->running = action;
    s->left = s->running_polls;
    s->status["action_running"] = true;
    return CannedReply{200, R"({"ok":true,"started":true,"message":"started"})"};
  });
  daemon.respond("GET", "/api/v1/bluetooth", [s = s_](const RecordedRequest&) {
    std::lock_guard lock(s->mu);
    // The && stops early, so a poll counts only while an action runs. With running_polls = 2 the
    // first two polls read 2 and 1 and still say running; the third reads 0 and reports the
    // outcome.
    if (!s->running.empty() && s->left-- <= 0) {
      s->status["action_running"] = false;
      s->status["action_seq"] = s->status.value("action_seq", 0) + 1;
      s->status["action_ok"] = true;
      s->status["action_message"] = s->running + ": done";
      s->running.clear();
    }
    return CannedReply{200, s->status.dump()};
  });
}

void ScriptedBluetooth::found(nlohmann::json device, std::size_t at) {
  std::lock_guard lock(s_->mu);
  nlohmann::json& devices = s_->status["devices"];
  devices.insert(devices.begin() + static_cast<std::ptrdiff_t>(std::min(at, devices.size())), std::move(device));
}

void ScriptedBluetooth::gone(const std::string& address) {
  std::lock_guard lock(s_->mu);
  nlohmann::json& devices = s_->status["devices"];
  for (auto it = devices.begin(); it != devices.end(); ++it)
    if (it->value("address", "") == address) {
      // Erasing invalidates `it`, so the loop must end here.
      devices.erase(it);
      return;
    }
}

std::vector<std::string> ScriptedBluetooth::actions() const {
  std::lock_guard lock(s_->mu);
  return s_->actions;
}

nlohmann::json ScriptedBluetooth::status() const {
  std::lock_guard lock(s_->mu);
  return s_->status;
}

}  // namespace vtl::test
