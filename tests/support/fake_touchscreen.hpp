#pragma once
// A touchscreen among the event devices that reports only its multitouch
// slots (no BTN_TOUCH), as the app meets it with the input group. The test
// writes the panel's kernel events; the app's own scan, event reader and
// input coordinator take it from there.
#include <imgui.h>

#include <memory>
#include <vector>

#include "support/temp_env.hpp"

namespace vtl {
struct DeckApp;
}

namespace vtl::test {

class FakeTouchscreen {
 public:
  FakeTouchscreen();
  // The device goes away: its reader ends.
  ~FakeTouchscreen();
  FakeTouchscreen(const FakeTouchscreen&) = delete;
  FakeTouchscreen& operator=(const FakeTouchscreen&) = delete;

  // Starts the app's input threads on this device tree instead of the
  // machine's devices.
  void attach(DeckApp& app);

  // A finger in a slot, at fractions of the screen.
  struct Finger {
    int slot = 0;
    ImVec2 at{};
  };
  // One report of the panel: fingers that land or move, slots that lift.
  void report(const std::vector<Finger>& fingers, const std::vector<int>& lifted = {});

  // Waits until the coordinator has posted `n` touchscreen gestures in all
  // (a bound of many seconds only ends a broken run); whether it did.
  bool posted(int n);

  struct Script;
  struct Posts;

 private:
  TempDir tree_;
  std::shared_ptr<Script> script_;
  std::shared_ptr<Posts> posts_;
};

}  // namespace vtl::test
