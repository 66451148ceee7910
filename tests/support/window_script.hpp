#pragma once
// Driving the real window (SDL's offscreen driver) from a test: synthetic
// finger taps and text through the window's own input path, and a script of
// steps run from the frame hook.
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/deck_app.hpp"

namespace vtl::test {

// What a touchscreen tap gives the window: the finger, and the pointer
// events that SDL makes of it. `type` is SDL_FINGERDOWN or SDL_FINGERUP.
void push_finger(std::uint32_t type, ImVec2 pos);
void push_text(const char* text);

// A script of steps; each waits for its condition, then acts once. A tap
// lifts the finger on the frame after it went down.
struct WindowScript {
  struct Step {
    const char* what;
    std::function<bool(DeckApp&)> ready;
    std::function<void(DeckApp&)> act;
  };
  std::vector<Step> steps;
  std::size_t next = 0;
  std::optional<ImVec2> lift_at;
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool timed_out = false;

  // Call from DeckRunHooks::frame_done.
  void frame(DeckApp& app);
  // Taps the centre of the control drawn last frame with this label.
  void tap(const std::string& label);
  const char* stuck_at() const { return next < steps.size() ? steps[next].what : "done"; }
};

// A step condition: the control is drawn at the same place two frames
// running (laid out and settled).
std::function<bool(DeckApp&)> settled_control(const char* label);

}  // namespace vtl::test
