#pragma once
// The deck's built-in controller as the app meets it while Steam holds it:
// Steam's virtual pad among the event devices and the controller's raw HID
// node, here one end of a packet socket pair (each write is read whole, as
// a report from a hidraw node). The app's own scan, raw reader and input
// coordinator take it from there.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "support/temp_env.hpp"

namespace vtl {
struct DeckApp;
}

namespace vtl::test {

// A packet socket pair: what is written to `controller` is read from `node`.
// The node is handed to the reader, which closes it.
struct HidPipe {
  int node = -1, controller = -1;
  HidPipe();
  ~HidPipe();
  HidPipe(const HidPipe&) = delete;
  HidPipe& operator=(const HidPipe&) = delete;
  void write_report(const std::vector<std::uint8_t>& bytes) const;
};

// A finger on a trackpad, as the report gives it: y grows towards the
// pad's top edge (-1..1).
struct PadFinger {
  float x = 0, y_up = 0;
  bool operator==(const PadFinger&) const = default;
};
// What the controller holds, with the sticks up-positive (-1..1).
struct DeckControls {
  bool a = false;
  float lx = 0, ly = 0;
  std::optional<PadFinger> left_pad, right_pad;
  bool operator==(const DeckControls&) const = default;
};
// The 64-byte state report of the deck's layout for these controls.
std::vector<std::uint8_t> deck_state_report(const DeckControls& c);

class FakeDeckController {
 public:
  FakeDeckController();
  ~FakeDeckController();
  // Starts the app's input threads on this controller's device tree and
  // node instead of the machine's devices.
  void attach(DeckApp& app);
  // One report; the same controls again send nothing new.
  void hold(const DeckControls& c);
  const DeckControls& held() const { return held_; }

 private:
  TempDir tree_;
  HidPipe pipe_;
  DeckControls held_;
  bool sent_ = false;
};

}  // namespace vtl::test
