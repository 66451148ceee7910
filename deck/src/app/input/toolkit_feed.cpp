/*
 * Hands a frame's raw events to Dear ImGui in the order they came, and works out how many of them
 * one frame may take. The index frame_batch_end returns splits a list: what lies before it is for
 * this frame, the rest for the next. Neither function keeps state of its own; the modifiers
 * between frames live in the caller's `held`.
 */
#include "app/input/toolkit_feed.hpp"

#include <cfloat>

namespace vtl {

namespace {

ImGuiMouseSource toolkit_source(PointerSource s) {
  return s == PointerSource::Touch ? ImGuiMouseSource_TouchScreen : ImGuiMouseSource_Mouse;
}

// Relies on the toolkit's enum keeping the left and right modifier keys in one unbroken run.
bool is_modifier_key(ImGuiKey k) { return k >= ImGuiKey_LeftCtrl && k <= ImGuiKey_RightSuper; }

void feed_mods(const KeyMods& m, ImGuiIO& io) {
  // The toolkit drops a state that repeats the one it has.
  io.AddKeyEvent(ImGuiMod_Ctrl, m.ctrl);
  io.AddKeyEvent(ImGuiMod_Shift, m.shift);
  io.AddKeyEvent(ImGuiMod_Alt, m.alt);
  io.AddKeyEvent(ImGuiMod_Super, m.super);
}

}  // namespace

void feed_toolkit_input(const std::vector<RawEvent>& events, ImGuiIO& io) {
  for (const RawEvent& e : events) {
    switch (e.kind) {
      case RawKind::PointerMoved:
        io.AddMouseSourceEvent(toolkit_source(e.source));
        io.AddMousePosEvent(e.pos.x, e.pos.y);
        break;
      case RawKind::PointerButton:
        io.AddMouseSourceEvent(toolkit_source(e.source));
        io.AddMousePosEvent(e.pos.x, e.pos.y);
        io.AddMouseButtonEvent(static_cast<int>(e.button), e.pressed);
        break;
      case RawKind::PointerGone:
        io.AddMouseSourceEvent(toolkit_source(e.source));
        // This position is the toolkit's mark for no mouse at all, so nothing stays hovered.
        io.AddMousePosEvent(-FLT_MAX, -FLT_MAX);
        break;
      case RawKind::Wheel:
        io.AddMouseSourceEvent(toolkit_source(e.source));
        io.AddMouseWheelEvent(e.pos.x, e.pos.y);
        break;
      case RawKind::Key:
        if (e.mods) feed_mods(*e.mods, io);
        if (e.key != ImGuiKey_None) io.AddKeyEvent(e.key, e.pressed);
        break;
      case RawKind::Text:
        if (!e.text.empty()) io.AddInputCharactersUTF8(e.text.c_str());
        break;
      case RawKind::Focus: io.AddFocusEvent(e.pressed); break;
      case RawKind::Touch: break;  // SDL also reports a finger as the pointer
    }
  }
}

std::size_t frame_batch_end(const std::vector<RawEvent>& events, KeyMods& held) {
  bool pressed_under_held = false;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const RawEvent& e = events[i];
    if (e.kind != RawKind::Key) continue;
    if (e.mods && *e.mods != held) {
      // With nothing held, ctrl down, a down, ctrl up returns 2 and leaves ctrl in `held`. The
      // index is at least 1 here, since a press came earlier, so a waiting list always shrinks.
      if (pressed_under_held) return i;
      held = *e.mods;
    }
    // The own keyboard's keys count too: they act under the modifiers held.
    if (e.pressed && e.key != ImGuiKey_None && !is_modifier_key(e.key)) pressed_under_held = true;
  }
  return events.size();
}

}  // namespace vtl
