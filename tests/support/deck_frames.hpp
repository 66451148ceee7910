#pragma once
// The whole app headless, the way the window runs it: SDL events through the
// input pump, then the toolkit's frame with update_frame, without a window.
// The home folder is a fresh temporary one and no program can be started
// (Steam's keyboard among them, so the own keyboard opens).
#include <SDL.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/input/pump.hpp"
#include "app/window.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/fake_programs.hpp"
#include "support/imgui_headless.hpp"
#include "support/temp_env.hpp"

namespace vtl::test {

// What SDL hands the window when a finger goes down, moves or lifts at a
// window pixel: the finger event and the pointer events made of it.
std::vector<SDL_Event> finger_events(Uint32 type, ImVec2 pos, ImVec2 window = {1280, 800});
// The same for another finger that lands while the first is down: SDL
// makes no pointer of it, only its finger event.
SDL_Event second_finger_event(Uint32 type, ImVec2 pos, ImVec2 window = {1280, 800});

class DeckFrames;
// A computer whose Home Assistant is connected, with the sample home's
// entities fetched, or `entities`.
void seed_home_assistant(DeckFrames& d);
void seed_home_assistant(DeckFrames& d, std::vector<HaEntity> entities);
// The computer online, its player reporting `m`.
void seed_media(DeckFrames& d, MediaState m);

class DeckFrames {
 public:
  explicit DeckFrames(DeckConfig config = AppFixture::with_host());

  // One frame, 16 ms after the last.
  void frame();
  void frames(int n);
  // Frames until `done` holds, at most `limit`; whether it came.
  bool frames_until(const std::function<bool()>& done, int limit = 120);
  // Events for the next frame, as the window receives them.
  void send(const std::vector<SDL_Event>& events);
  void send(const SDL_Event& ev);
  // A finger down and up at `p` before the next frame.
  void finger_tap(ImVec2 p);
  // A tap as a person makes it: down, a frame, up, then frames until the
  // toolkit has taken all of it.
  void tap(ImVec2 p);
  // The window at another size, in its pixels, from the next frame on.
  void resize(ImVec2 window_px);
  // Opens a page and lets its layout settle.
  void show(Page page);

  TempHome home;
  FakePrograms programs{FakePrograms::PathMode::Only};
  ImGuiHeadless ui{ImGuiHeadless::ThemedFonts{}};
  AppFixture f;
  // What the latest frame asked for: the next frame within this many ms.
  int next_ms = 0;

 private:
  ImVec2 window_px_{1280, 800};
  std::unique_ptr<InputPump> pump_;
  WindowApp runner_;
};

}  // namespace vtl::test
