/*
 * Settles which source a touchscreen gesture belongs to by comparing times. A frame's window
 * touches have to be noted before its gestures are taken, with the same clock for both, or a
 * gesture the window already handled could act again.
 */
#include "input/touch_sources.hpp"

#include <utility>

namespace vtl {

void note_window_touches(TouchSources& s, const std::vector<RawEvent>& events, Instant now) {
  // A finger resting still sends no event but counts as a touch, even in the frame where focus
  // loss clears it.
  bool touched = !s.window_fingers.empty();
  for (const RawEvent& e : events) {
    if (e.kind == RawKind::Focus && !e.pressed) {
      // A window that loses the focus may never hear its fingers lift.
      s.window_fingers.clear();
      continue;
    }
    if (e.kind != RawKind::Touch) continue;
    touched = true;
    if (e.phase == TouchPhase::Start) s.window_fingers.insert(e.touch_id);
    else if (is_touch_end(e)) s.window_fingers.erase(e.touch_id);
  }
  if (touched) s.window_touched_at = now;
}

bool hold_device_gesture(TouchSources& s, const InputEvent& event, Instant now) {
  const auto* g = std::get_if<InputEvent::Gesture>(&event.v);
  if (!g || g->spec.pad) return false;
  s.held.push_back(TouchSources::Held{g->spec, now});
  return true;
}

std::vector<GestureSpec> take_device_gestures(TouchSources& s, Instant now) {
  std::vector<GestureSpec> due;
  std::vector<TouchSources::Held> waiting;
  for (const TouchSources::Held& h : s.held) {
    // For a gesture arriving at 1000 ms, a window touch at 700 ms or later drops it; with the last
    // touch at 699 ms it is released at 1300 ms.
    if (s.window_touched_at && *s.window_touched_at + kTouchSourcesApart >= h.arrived) continue;
    // A clock that went back counts as the wait over.
    if (now >= h.arrived && now - h.arrived < kTouchSourcesApart) waiting.push_back(h);
    else due.push_back(h.spec);
  }
  s.held = std::move(waiting);
  return due;
}

std::optional<Instant> device_gestures_due(const TouchSources& s) {
  if (s.held.empty()) return std::nullopt;
  // Gestures are appended on arrival, so the front one is due first.
  return s.held.front().arrived + kTouchSourcesApart;
}

}  // namespace vtl
