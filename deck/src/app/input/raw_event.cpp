/*
 * Builds the hook's events and answers simple questions about them. Each builder sets only the
 * fields its kind uses and leaves the others at the defaults of RawEvent, so a reader must check
 * the kind before trusting a field. Fields are shared between kinds: a wheel event keeps its
 * distance in pos.
 */
#include "app/input/raw_event.hpp"

#include <algorithm>

namespace vtl {

RawEvent RawEvent::moved(ImVec2 p, PointerSource s) {
  return RawEvent{.kind = RawKind::PointerMoved, .pos = p, .source = s};
}
RawEvent RawEvent::button_event(ImVec2 p, MouseButton b, bool down, PointerSource s) {
  return RawEvent{.kind = RawKind::PointerButton, .pos = p, .source = s, .button = b, .pressed = down};
}
RawEvent RawEvent::gone(PointerSource s) { return RawEvent{.kind = RawKind::PointerGone, .source = s}; }
RawEvent RawEvent::wheel(ImVec2 delta, PointerSource s) {
  return RawEvent{.kind = RawKind::Wheel, .pos = delta, .source = s};
}
RawEvent RawEvent::touch(std::uint64_t id, TouchPhase phase, ImVec2 p) {
  return RawEvent{.kind = RawKind::Touch, .pos = p, .source = PointerSource::Touch, .touch_id = id, .phase = phase};
}
RawEvent RawEvent::key_event(ImGuiKey k, bool down, std::optional<KeyMods> mods) {
  // Without mods the field stays empty, which is different from a KeyMods with nothing held.
  return RawEvent{.kind = RawKind::Key, .pressed = down, .key = k, .mods = mods};
}
RawEvent RawEvent::text_event(std::string t) { return RawEvent{.kind = RawKind::Text, .text = std::move(t)}; }
RawEvent RawEvent::focus(bool gained) { return RawEvent{.kind = RawKind::Focus, .pressed = gained}; }

bool is_primary_press(const RawEvent& e) {
  return e.kind == RawKind::PointerButton && e.button == MouseButton::Primary && e.pressed;
}
bool is_primary_release(const RawEvent& e) {
  return e.kind == RawKind::PointerButton && e.button == MouseButton::Primary && !e.pressed;
}
bool is_touch_end(const RawEvent& e) {
  return e.kind == RawKind::Touch && (e.phase == TouchPhase::End || e.phase == TouchPhase::Cancel);
}

ImVec2 screen_fraction(ImVec2 p, const ScreenRect& r) {
  // The floor of 1 keeps an empty rectangle from dividing by zero. With min.x = 100 and a width of
  // 400, x = 300 gives 0.5 and x = 600 is clamped to 1.
  return ImVec2(std::clamp((p.x - r.min.x) / std::max(r.width(), 1.0f), 0.0f, 1.0f),
                std::clamp((p.y - r.min.y) / std::max(r.height(), 1.0f), 0.0f, 1.0f));
}

float points_per_wheel_step() {
  constexpr float kLinesPerWheelStep = 5.0f;
  constexpr float kFallbackFontPt = 13.0f;  // the toolkit's default font, before the first frame
  // The font can only be asked for with a current context, and its size may still be 0; both cases
  // fall back to 13 points, so a step is then 65 points.
  const float font = ImGui::GetCurrentContext() ? ImGui::GetFontSize() : 0.0f;
  return kLinesPerWheelStep * (font > 0 ? font : kFallbackFontPt);
}

}  // namespace vtl
