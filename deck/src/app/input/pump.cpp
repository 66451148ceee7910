#include "app/input/pump.hpp"

#include <SDL.h>

#include "app/deck_app.hpp"
#include "app/input/hook.hpp"
#include "app/input/sdl_events.hpp"
#include "app/input/toolkit_queue.hpp"
#include "app/window.hpp"
#include "input/input_feed.hpp"

namespace vtl {

namespace {

// Events fed to this context have ids below this one; the window system's
// backend queues its own after it.
unsigned& fed_until(const ImGuiContext* ctx) {
  static const ImGuiContext* fed_ctx = nullptr;
  static unsigned until = 0;
  // A new context (or one at the address of a gone one) starts afresh.
  if (fed_ctx != ctx || (ctx && until > ctx->InputEventsNextEventId)) {
    fed_ctx = ctx;
    until = 0;
  }
  return until;
}

}  // namespace

// The deck's buttons come from the input threads alone (through the binds'
// navigation queue), so that a press is handled once.
bool InputPump::event(const SDL_Event& ev) {
  // Keys go to the backend, after the modifiers they came with.
  if (ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP) {
    const Uint16 m = ev.key.keysym.mod;
    queue_key_modifiers(*GImGui, KeyModifiers{.ctrl = (m & KMOD_CTRL) != 0,
                                              .shift = (m & KMOD_SHIFT) != 0,
                                              .alt = (m & KMOD_ALT) != 0,
                                              .super = (m & KMOD_GUI) != 0});
    return false;
  }
  RawEvent e;
  if (!raw_event_from_sdl(ev, ImGui::GetIO().DisplaySize, e)) return false;
  // A finger does not hover: once it lifts, the pointer leaves the window,
  // so that no hover text or highlight stays under the last tap.
  const bool lifted = e.kind == RawKind::PointerButton && !e.pressed && e.source == PointerSource::Touch;
  raw_.events.push_back(std::move(e));
  if (lifted) raw_.events.push_back(RawEvent::gone(PointerSource::Touch));
  // Window events also matter to the backend (focus, leaving).
  return ev.type != SDL_WINDOWEVENT;
}

void InputPump::before_frame(TimePoint now) {
  ImGuiIO& io = ImGui::GetIO();
  // The backend polls the desktop's mouse when the window has the focus; the
  // pointer here comes from the hook alone (the controller may have moved it).
  drop_backend_pointer(GImGui->InputEventsQueue, fed_until(GImGui));
  // SDL reports window pixels; the hook, its hit areas and the toolkit work
  // in points, which the zoom makes larger than pixels.
  for (RawEvent& e : raw_.events) e = window_pixels_to_points(std::move(e), ui_zoom());
  raw_.screen_rect = ScreenRect{{0, 0}, io.DisplaySize};
  raw_.predicted_dt = io.DeltaTime > 0 ? io.DeltaTime : 1.0f / 60.0f;
  app_.pad_axes = pad_axes_from_snapshot(app_.input.feed.input_snapshot);
  preprocess_raw_input(app_, raw_, now);
  feed_imgui_input(raw_, io);
  fed_until(GImGui) = GImGui->InputEventsNextEventId;
  raw_.events.clear();
}

}  // namespace vtl
