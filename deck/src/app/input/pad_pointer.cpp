// The controller as a pointer: the left stick and the d-pad move it, the
// right stick scrolls, A clicks and the other buttons navigate.
#include "app/input/pad_pointer.hpp"

#include <algorithm>
#include <cmath>

#include "app/input/steps.hpp"

namespace vtl {

namespace {

// Stick deflections are fractions of the stick's range; speeds in points
// per second.
constexpr float kPointerStickDead = 0.18f;
// Full deflection gives this speed. The d-pad has no deflection to scale, so its speed is either
// this whole amount or nothing.
constexpr float kPointerStickPtPerSec = 980.0f;
constexpr float kDpadPtPerSec = 760.0f;
constexpr float kScrollStickDead = 0.2f;
constexpr float kScrollStickPtPerSec = 1100.0f;
constexpr float kPointerMarginPt = 2.0f;  // the pointer stays this far inside the screen
// Bounds on the time one frame may count for. After a stall of 0.3 s the step still uses 0.05 s,
// so a fully pushed stick moves the pointer at most 980 * 0.05 = 49 points in that frame.
constexpr float kFrameMinSec = 0.001f, kFrameMaxSec = 0.05f;
constexpr std::size_t kQueuedButtonsKept = 16;

// Speed grows from zero at the edge of the dead zone, not from a jump: the dead part is taken off
// and the rest stretched back to the full range. With a = 0.59, dead = 0.18 and max_speed = 980
// this gives 0.41 / 0.82 * 980 = 490. The sign s makes the negative side a mirror image.
float axis_speed(float a, float dead, float max_speed) {
  if (std::fabs(a) <= dead) return 0.0f;
  const float s = a > 0 ? 1.0f : -1.0f;
  return (a - dead * s) / (1.0f - dead) * max_speed;
}

}  // namespace

ImVec2 pointer_speed(const PadAxes& pad) {
  ImVec2 v(axis_speed(pad.lx, kPointerStickDead, kPointerStickPtPerSec),
           -axis_speed(pad.ly, kPointerStickDead, kPointerStickPtPerSec));
  // The d-pad adds to the stick: full right on both gives 980 + 760 = 1740 points per second.
  // Opposite directions held together cancel out.
  if (pad.up) v.y -= kDpadPtPerSec;
  if (pad.down) v.y += kDpadPtPerSec;
  if (pad.left) v.x -= kDpadPtPerSec;
  if (pad.right) v.x += kDpadPtPerSec;
  return v;
}

ImVec2 scroll_speed(const PadAxes& pad) {
  return ImVec2(axis_speed(pad.rx, kScrollStickDead, kScrollStickPtPerSec),
                axis_speed(pad.ry, kScrollStickDead, kScrollStickPtPerSec));
}

// Decides what enters the queue, so a button given a new case in pad_pointer's switch must be
// listed here too or its presses never get there.
bool is_pointer_button(std::uint16_t code) {
  switch (code) {
    case btn::A:
    case btn::B:
    case btn::Y:
    case btn::LB:
    case btn::RB:
    case btn::View:
    case btn::Menu:
    case btn::Steam: return true;
    default: return false;
  }
}

void queue_pointer_button(InputHookState& s, std::uint16_t code) {
  if (!is_pointer_button(code)) return;
  // A full queue drops its oldest press, so the 17th press pushes out the first and the latest
  // ones survive.
  if (s.nav_code_queue.size() >= kQueuedButtonsKept) s.nav_code_queue.erase(s.nav_code_queue.begin());
  s.nav_code_queue.push_back(code);
}

void pad_pointer(InputHookState& s, std::vector<RawEvent>& events, const PadFrame& in, const NavState& nav,
                 HookHost& host) {
  // Presses queued up to a frozen frame are dropped, so they do not all act at once when the
  // freeze ends.
  if (in.frozen) {
    s.nav_code_queue.clear();
    return;
  }
  const float dt = std::clamp(in.dt, kFrameMinSec, kFrameMaxSec);
  const ScreenRect& screen = in.screen;
  bool activity = false;
  const ImVec2 speed = pointer_speed(in.pad);
  if (speed.x != 0 || speed.y != 0) {
    // A hidden pointer starts from the middle of the screen, not from where it was last seen.
    const ImVec2 from = s.pointer_shown ? s.pointer_pos : screen.centre();
    const ImVec2 to(
        clamp_or_centre(from.x + speed.x * dt, screen.min.x + kPointerMarginPt, screen.max.x - kPointerMarginPt),
        clamp_or_centre(from.y + speed.y * dt, screen.min.y + kPointerMarginPt, screen.max.y - kPointerMarginPt));
    s.pointer_shown = true;
    s.pointer_pos = to;
    s.pointer_active_at = in.now;
    events.push_back(RawEvent::moved(to));
    activity = true;
  }
  const ImVec2 scroll = scroll_speed(in.pad);
  if (scroll.x != 0 || scroll.y != 0) {
    // The stick's speed is in points; the wheel counts steps.
    const float step = points_per_wheel_step();
    // The stick counts right as positive while the wheel counts left, so x changes sign and y does
    // not. With a 13 point font a step is 65 points, so full deflection over 0.02 s scrolls 22
    // points, about 0.34 of a step.
    events.push_back(RawEvent::wheel(ImVec2(-scroll.x * dt / step, scroll.y * dt / step)));
    activity = true;
  }
  std::vector<std::uint16_t> codes;
  // Swapping empties the shared queue before any handler runs, so each press acts once and a press
  // queued meanwhile waits for the next call instead of disturbing this loop.
  codes.swap(s.nav_code_queue);
  bool click = false;
  for (std::uint16_t code : codes) {
    switch (code) {
      case btn::B: host.handle_back(); break;
      case btn::Y:
      case btn::Steam: host.go_to_page(Page::Home); break;
      case btn::LB:
      case btn::RB:
        // With no neighbour on that side the page stays, though the press still counts as
        // activity.
        if (auto p = adjacent_in_order(host.nav_order(), nav.page, code == btn::LB ? -1 : +1)) host.go_to_page(*p);
        break;
      case btn::View: host.go_to_page(Page::Settings); break;
      case btn::Menu: host.go_to_page(Page::Gamepad); break;
      // Only noted here: several A presses in one batch make a single click, sent after the
      // navigation.
      case btn::A: click = true; break;
      default: break;
    }
  }
  if (!codes.empty()) activity = true;
  if (click) {
    // The click needs a place even if the stick was never moved. The move goes out first, so the
    // pointer is at the centre before the button goes down.
    if (!s.pointer_shown) {
      s.pointer_shown = true;
      s.pointer_pos = screen.centre();
      events.push_back(RawEvent::moved(screen.centre()));
    }
    s.pointer_active_at = in.now;
    events.push_back(RawEvent::button_event(s.pointer_pos, MouseButton::Primary, true));
    events.push_back(RawEvent::button_event(s.pointer_pos, MouseButton::Primary, false));
  }
  if (activity) host.request_repaint();
}

}  // namespace vtl
