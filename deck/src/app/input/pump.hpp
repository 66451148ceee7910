#pragma once
// The app's own platform step for the toolkit, in place of a stock backend:
// the window's events become the toolkit's input here and nowhere else. Each
// event is turned into points as it comes in, waits for the frame, goes
// through the app's raw-input hook and is fed to the toolkit once. The
// toolkit's measures come from here too: the display in points (the window
// over the zoom) and the frame buffer's pixels per point (the zoom in them).
// With a window it also serves the toolkit's clipboard, mouse cursor shapes
// and text input place.
#include <SDL.h>
#include <imgui.h>

#include <functional>
#include <vector>

#include "app/input/raw_event.hpp"
#include "app/input/sdl_events.hpp"

namespace vtl {

// The app's part of the frame's input: the raw-input hook, which may rewrite
// the events (in points) before they are fed.
using InputHook = std::function<void(RawInput&)>;

class InputPump {
 public:
  // The platform step of `ctx` for `window`.
  InputPump(ImGuiContext* ctx, SDL_Window* window);
  // Without a window (tests): one of `window_px` pixels, as many in its frame
  // buffer, always shown.
  InputPump(ImGuiContext* ctx, ImVec2 window_px);
  ~InputPump();
  InputPump(const InputPump&) = delete;
  InputPump& operator=(const InputPump&) = delete;

  // A window event, kept for the next frame when it is input; true then.
  bool event(const SDL_Event& ev);
  // Before the toolkit's frame: its measures, `dt` seconds since the last
  // frame, and the frame's input through `hook` into the toolkit.
  void begin_frame(float dt, const InputHook& hook);
  // Events that came in and are not fed yet (the next frame takes them).
  bool holding() const { return !waiting_.empty(); }

 private:
  // The window's size in its pixels and its frame buffer's, zero while
  // minimised.
  struct Measures {
    ImVec2 window_px{}, drawable_px{};
  };
  Measures measure() const;
  void install(ImGuiContext* ctx);
  void show_mouse_cursor();

  ImGuiContext* ctx_;
  SDL_Window* window_ = nullptr;
  Measures fixed_{};  // without a window
  WindowPoints points_{};
  std::vector<RawEvent> waiting_;
  KeyMods fed_mods_{};
  SDL_Cursor* cursors_[ImGuiMouseCursor_COUNT] = {};
  ImGuiMouseCursor shown_cursor_ = ImGuiMouseCursor_COUNT;
  char* clipboard_ = nullptr;
};

// The current toolkit context still holds input to take, queued in it or
// waiting in its pump: the next frame should follow at once.
bool toolkit_input_pending();

}  // namespace vtl
