#include "app/input/sdl_events.hpp"

#include <SDL.h>

namespace vtl {

namespace {

PointerSource source_of(Uint32 which) { return which == SDL_TOUCH_MOUSEID ? PointerSource::Touch : PointerSource::Mouse; }

}  // namespace

bool raw_event_from_sdl(const SDL_Event& ev, ImVec2 window_size, RawEvent& out) {
  switch (ev.type) {
    case SDL_MOUSEMOTION:
      out = RawEvent::moved(ImVec2(float(ev.motion.x), float(ev.motion.y)), source_of(ev.motion.which));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      MouseButton b;
      if (ev.button.button == SDL_BUTTON_LEFT) b = MouseButton::Primary;
      else if (ev.button.button == SDL_BUTTON_RIGHT) b = MouseButton::Secondary;
      else if (ev.button.button == SDL_BUTTON_MIDDLE) b = MouseButton::Middle;
      else return false;
      out = RawEvent::button_event(ImVec2(float(ev.button.x), float(ev.button.y)), b, ev.type == SDL_MOUSEBUTTONDOWN,
                                   source_of(ev.button.which));
      return true;
    }
    case SDL_MOUSEWHEEL: {
      // The toolkit's scroll direction: positive x to the left.
      const float step = points_per_wheel_step();
      out = RawEvent::wheel(ImVec2(-ev.wheel.preciseX * step, ev.wheel.preciseY * step), source_of(ev.wheel.which));
      return true;
    }
    case SDL_WINDOWEVENT:
      if (ev.window.event != SDL_WINDOWEVENT_LEAVE) return false;
      out = RawEvent::gone();
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const TouchPhase phase = ev.type == SDL_FINGERDOWN ? TouchPhase::Start
                               : ev.type == SDL_FINGERUP ? TouchPhase::End
                                                         : TouchPhase::Move;
      // Fingers come as fractions of the window.
      out = RawEvent::touch(static_cast<std::uint64_t>(ev.tfinger.fingerId), phase,
                            ImVec2(ev.tfinger.x * window_size.x, ev.tfinger.y * window_size.y));
      return true;
    }
    default: return false;
  }
}

}  // namespace vtl
