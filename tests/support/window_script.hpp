#pragma once
// Driving the real app in its window: synthetic finger taps and text
// through SDL's event queue, and a script of steps run after each frame.
#include <SDL.h>
#include <imgui.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/deck_app.hpp"

namespace vtl::test {

// What a touchscreen gives the window: the finger going down, moving or
// lifting at a window pixel, and the pointer events that SDL makes of it.
void push_finger(Uint32 type, ImVec2 pos, ImVec2 window = {1280, 800});
// Another finger while the first is down: only its finger event.
void push_second_finger(Uint32 type, ImVec2 pos, ImVec2 window = {1280, 800});
// The mouse's left button going down (after the pointer moved there) or up.
void push_mouse_button(ImVec2 pos, bool down);
void push_text(const char* text);
// A key going down or up as the window system reports it: the key and the
// modifiers held once it has changed (a modifier key's own release already
// leaves its bit out).
void push_key(SDL_Keycode key, bool down, Uint16 mods);

// A script of steps; each waits for its condition, then acts once. A tap
// lifts the finger on the frame after it went down. Hand frame() to
// DeckRunHooks::frame_done.
struct Script {
  struct Step {
    const char* what;
    std::function<bool(DeckApp&)> ready;
    std::function<void(DeckApp&)> act;
  };
  std::vector<Step> steps;
  std::size_t next = 0;
  std::optional<ImVec2> lift_at;
  // The window's size in its pixels, where the fingers are.
  ImVec2 window{1280, 800};
  std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool timed_out = false;

  void frame(DeckApp& app);
  // Taps the control noted under `label` in the latest frame, at the zoom
  // it was drawn at.
  void tap(const std::string& label);
  const char* stuck_at() const { return next < steps.size() ? steps[next].what : "done"; }
};

// A step condition: the control noted under `label` was drawn at the same
// place two frames running (laid out and settled).
std::function<bool(DeckApp&)> control_settled(const char* label);
// Moves the mouse over the page and turns the wheel one notch down.
void push_wheel_down();
// A step condition for a long page: scrolls with the wheel until the control
// noted under `label` is settled above `max_y` (clear of the navigation bar).
std::function<bool(DeckApp&)> scrolled_into_view(const char* label, float max_y = 680);
// The same one notch at a time, only while the control ends below `max_y`;
// then no more wheel until it stands still, its top below `min_y`.
std::function<bool(DeckApp&)> scrolled_notch_by_notch(const char* label, float max_y, float min_y = 0);

// artifacts/<name> in the build tree.
std::filesystem::path artifact_path(const char* name);
// The same, any earlier file removed.
std::filesystem::path fresh_shot(const char* name);
// A step that keeps a picture of the window as it is now.
Script::Step screenshot_step(const std::filesystem::path& png);
// The picture exists, is as wide as the window and is not one flat colour.
void expect_screenshot(const std::filesystem::path& png, int width = 1280);

}  // namespace vtl::test
