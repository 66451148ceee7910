#pragma once
// The window's input for the application: SDL's pointer, touch and wheel
// events are collected between frames, go through the hook before the
// frame and are fed into the toolkit; the rest goes to the toolkit's
// backend.
#include "app/input/raw_event.hpp"
#include "app/pages.hpp"

union SDL_Event;

namespace vtl {

struct DeckApp;

class InputPump {
 public:
  explicit InputPump(DeckApp& app) : app_(app) {}
  InputPump(const InputPump&) = delete;
  InputPump& operator=(const InputPump&) = delete;
  // True when the pump took the event (the backend then does not see it).
  bool event(const SDL_Event& ev);
  void before_frame(TimePoint now);

 private:
  DeckApp& app_;
  RawInput raw_;  // window pixels until before_frame scales them
};

}  // namespace vtl
