#pragma once
// The input coordinator: owns the controller state and the gesture
// trackers, tells the UI thread what happened and streams the state to the
// computer's virtual gamepad while it is live.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/jobs.hpp"
#include "input/pad_mapping.hpp"
#include "input/pad_packet.hpp"

namespace vtl {

class InputCoordinator {
 public:
  using Now = std::function<InputInstant()>;
  InputCoordinator(Sender<InputEvent> events, Receiver<DeviceEvent> devices, Receiver<PadStreamControl> control,
                   Now now = [] { return std::chrono::steady_clock::now(); });
  ~InputCoordinator();
  InputCoordinator(const InputCoordinator&) = delete;
  InputCoordinator& operator=(const InputCoordinator&) = delete;

  // Posts the first scan's device list.
  void start(std::vector<std::string> labels, bool has_gamepad);
  // One pass of the loop; false once the device channel is closed.
  bool pass();

  const PadState& state() const { return state_; }

 private:
  void take_control(InputInstant now);
  void send_packet(InputInstant now);
  int socket_for(int family);
  void flush();

  Sender<InputEvent> events_;
  Receiver<DeviceEvent> devices_;
  Receiver<PadStreamControl> control_;
  Now now_;
  PadState state_;
  InputTrackers trackers_;
  bool live_ = false;
  std::optional<PadTarget> target_;
  SecretDigest digest_{};
  std::uint32_t seq_ = 0;
  InputInstant last_packet_;
  InputInstant last_snapshot_;
  PadState last_sent_;
  int sock4_ = -1;
  int sock6_ = -1;
  std::vector<InputEvent> out_;
};

// The "vtl-input-coordinator" thread's body; returns when every reader and
// the scan are gone.
void run_input_coordinator(Sender<InputEvent> events, Receiver<DeviceEvent> devices,
                           Receiver<PadStreamControl> control, std::vector<std::string> labels, bool has_gamepad);

}  // namespace vtl
