/*
 * Drives the app's window from a test with synthetic SDL events and a list of steps. Each call of
 * Script::frame() does one thing: lift the finger, stop at the deadline or the end, wait for the
 * next step's ready(), or run its act(). Several ready() checks keep state between calls, so their
 * results depend on being asked repeatedly.
 */
#include "support/window_script.hpp"

#include "app/window.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_frames.hpp"
#include "support/picture_samples.hpp"
#include "support/png_check.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace vtl::test {

void push_finger(Uint32 type, ImVec2 pos, ImVec2 window) {
  for (SDL_Event ev : finger_events(type, pos, window)) SDL_PushEvent(&ev);
}

void push_second_finger(Uint32 type, ImVec2 pos, ImVec2 window) {
  SDL_Event ev = second_finger_event(type, pos, window);
  SDL_PushEvent(&ev);
}

void push_mouse_button(ImVec2 pos, bool down) {
  SDL_Event ev{};
  // A press is preceded by a motion event, so the pointer is already at pos when the button goes
  // down.
  if (down) {
    ev.type = SDL_MOUSEMOTION;
    ev.motion.x = static_cast<int>(pos.x);
    ev.motion.y = static_cast<int>(pos.y);
    SDL_PushEvent(&ev);
  }
  ev = SDL_Event{};
  ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  ev.button.button = SDL_BUTTON_LEFT;
  ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  ev.button.clicks = 1;
  ev.button.x = static_cast<int>(pos.x);
  ev.button.y = static_cast<int>(pos.y);
  SDL_PushEvent(&ev);
}

void push_text(const char* text) {
  SDL_Event ev{};
  ev.type = SDL_TEXTINPUT;
  SDL_strlcpy(ev.text.text, text, sizeof ev.text.text);
  SDL_PushEvent(&ev);
}

void push_key(SDL_Keycode key, bool down, Uint16 mods) {
  SDL_Event ev{};
  ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  ev.key.keysym.sym = key;
  ev.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  ev.key.keysym.mod = mods;
  SDL_PushEvent(&ev);
}

void Script::frame(DeckApp& app) {
  // The finger put down by tap() is lifted one call later, before the deadline or another step is
  // looked at, so press and release fall in separate calls.
  if (lift_at) {
    push_finger(SDL_FINGERUP, *lift_at, window);
    lift_at.reset();
    return;
  }
  if (std::chrono::steady_clock::now() > deadline) {
    timed_out = true;
    request_close();
    return;
  }
  if (next == steps.size()) return request_close();
  if (!steps[next].ready(app)) return request_repaint_after(20);
  steps[next].act(app);
  ++next;
  request_repaint_after(20);
}

// The control must be present, so let the step's ready() check that first. Its rectangle is scaled
// to window coordinates: a centre of (100, 40) at zoom 1.5 is touched at (150, 60).
void Script::tap(const std::string& label) {
  const ImVec2 centre = control_rect(label)->GetCenter();
  const ImVec2 at(centre.x * ui_zoom(), centre.y * ui_zoom());
  push_finger(SDL_FINGERDOWN, at, window);
  lift_at = at;
}

std::function<bool(DeckApp&)> control_settled(const char* label) {
  // True when two calls in a row find the same top left corner: y of 300, 280, 280 gives false,
  // false, true. A missing control starts this over. The label pointer is kept, so the text must
  // outlive the function.
  return [label, last = std::optional<ImRect>()](DeckApp&) mutable {
    auto now = control_rect(label);
    const bool settled = now && last && now->Min.x == last->Min.x && now->Min.y == last->Min.y;
    last = now;
    return settled;
  };
}

void push_wheel_down() {
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 640;
  move.motion.y = 400;
  SDL_PushEvent(&move);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -2;
  wheel.wheel.preciseY = -2.0f;
  SDL_PushEvent(&wheel);
}

std::function<bool(DeckApp&)> scrolled_into_view(const char* label, float max_y) {
  return [label, max_y, settled = control_settled(label)](DeckApp& app) mutable {
    const auto r = control_rect(label);
    if (r && r->Max.y < max_y && settled(app)) return true;
    // Also reached while the control is in view but still moving, so scrolling goes on until its
    // place no longer changes.
    push_wheel_down();
    return false;
  };
}

std::function<bool(DeckApp&)> scrolled_notch_by_notch(const char* label, float max_y, float min_y) {
  return [label, max_y, min_y, settled = control_settled(label)](DeckApp& app) mutable {
    const auto r = control_rect(label);
    // Unlike scrolled_into_view, this stops the wheel once the bottom edge is within max_y. With
    // limits 700 and 100, a control at 650 to 720 is scrolled on; at 590 to 660 it only has to
    // come to rest.
    if (!r || r->Max.y > max_y) {
      push_wheel_down();
      return false;
    }
    return settled(app) && r->Min.y > min_y;
  };
}

std::filesystem::path artifact_path(const char* name) {
  return std::filesystem::path(VTL_TEST_BUILD_DIR) / "artifacts" / name;
}

std::filesystem::path fresh_shot(const char* name) {
  const std::filesystem::path png = artifact_path(name);
  std::filesystem::create_directories(png.parent_path());
  // Without this, a picture left by an earlier run could satisfy expect_screenshot.
  std::filesystem::remove(png);
  return png;
}

Script::Step screenshot_step(const std::filesystem::path& png) {
  // The flags are shared because the lambdas capture by copy and the screenshot callback may run
  // after ready() has returned; asked keeps later calls from requesting another picture.
  auto asked = std::make_shared<bool>(false);
  auto done = std::make_shared<bool>(false);
  return {"screenshot", [=](DeckApp&) {
            if (!*asked) {
              *asked = true;
              request_window_screenshot([=](int w, int h, std::vector<std::uint8_t> rgba) {
                write_rgba_png(png.string(), w, h, rgba);
                *done = true;
              });
              request_repaint_after(0);
            }
            return *done;
          },
          [](DeckApp&) {}};
}

void expect_screenshot(const std::filesystem::path& png, int width) {
  const auto shot = summarize_png(png);
  ASSERT_TRUE(shot) << "no screenshot at " << png;
  EXPECT_EQ(shot->width, width);
  EXPECT_GT(shot->sampled_colours, 3u);
}

}  // namespace vtl::test
