/*
 * Puts a frame's raw events into Dear ImGui's input queue, and edits that queue directly where the
 * public calls do not suffice. Event ids tie the parts together: they come from the context's one
 * counter, so drop_backend_pointer can tell positions queued from a given moment on from earlier
 * ones.
 */
#include "app/input/toolkit_queue.hpp"

#include <cfloat>
#include <utility>

#include "app/osk.hpp"

namespace vtl {

namespace {

ImGuiMouseSource toolkit_source(PointerSource s) {
  return s == PointerSource::Touch ? ImGuiMouseSource_TouchScreen : ImGuiMouseSource_Mouse;
}

}  // namespace

void feed_imgui_input(const RawInput& raw, ImGuiIO& io) {
  // The events carry the wheel in points and the toolkit counts in steps, so both axes are divided
  // by this.
  const float step = points_per_wheel_step();
  for (const RawEvent& e : raw.events) {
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
        io.AddMousePosEvent(-FLT_MAX, -FLT_MAX);
        break;
      case RawKind::Wheel:
        io.AddMouseSourceEvent(toolkit_source(e.source));
        io.AddMouseWheelEvent(e.pos.x / step, e.pos.y / step);
        break;
      case RawKind::Key:
        if (e.key != ImGuiKey_None) io.AddKeyEvent(e.key, e.pressed);
        break;
      case RawKind::Text: push_keyboard_text(ImGui::GetCurrentContext(), e.text); break;
      case RawKind::Touch: break;  // SDL also reports a finger as the pointer
    }
  }
}

void drop_backend_pointer(ImVector<ImGuiInputEvent>& queue, unsigned first_foreign) {
  // From the back, so that an erase shifts only entries already looked at; buttons, wheel and keys
  // stay whatever their id.
  for (int i = queue.Size - 1; i >= 0; --i)
    if (queue[i].Type == ImGuiInputEventType_MousePos && queue[i].EventId >= first_foreign)
      queue.erase(queue.Data + i);
}

void queue_key_modifiers(ImGuiContext& g, const KeyModifiers& mods) {
  // The toolkit's own add calls make the same test; going round them means it has to be repeated
  // here.
  if (!g.IO.AppAcceptingEvents) return;
  // Straight onto the queue: the toolkit's own call drops a state that
  // repeats the latest one, and the repeat is what holds the frame back.
  for (const auto& [key, down] : {std::pair{ImGuiMod_Ctrl, mods.ctrl}, std::pair{ImGuiMod_Shift, mods.shift},
                                  std::pair{ImGuiMod_Alt, mods.alt}, std::pair{ImGuiMod_Super, mods.super}}) {
    ImGuiInputEvent e;
    e.Type = ImGuiInputEventType_Key;
    e.Source = ImGuiInputSource_Keyboard;
    e.EventId = g.InputEventsNextEventId++;
    e.Key.Key = key;
    e.Key.Down = down;
    e.Key.AnalogValue = down ? 1.0f : 0.0f;
    g.InputEventsQueue.push_back(e);
  }
}

bool toolkit_input_pending() {
  const ImGuiContext* ctx = ImGui::GetCurrentContext();
  // With no context there is nothing to wait for, which counts as not pending.
  return ctx && !ctx->InputEventsQueue.empty();
}

}  // namespace vtl
