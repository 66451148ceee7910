// The own on-screen keyboard's taps.
#include <algorithm>

#include "app/input/steps.hpp"

namespace vtl {

namespace {

// The key in `hits` as the hand's record names it, and the panel between
// the keys.
ImGuiID key_control(std::size_t index) { return 0x6b657900u + static_cast<ImGuiID>(index); }
constexpr ImGuiID kPanelControl = 0x6b6579ffu;

}  // namespace

// Presses on the own keyboard's panel never reach the toolkit, and the text
// field keeps its focus. The key pressed takes the press and types at its
// tap (the tap rule): a slide off it or onto it types nothing, and a press
// that began off the panel (the tap that opened the keyboard) stays the
// toolkit's. A finger that lands on the panel is the keyboard's until it
// lifts, wherever it goes and whether the keyboard closes meanwhile: its
// touches are taken out, so no page drag, page turn, bind gesture or pull
// comes of it. Its pointer types as any other. The controller's clicks,
// added after the first run, are taken the same way by a second run from
// their place on.
void keyboard_taps(KeyboardState& kb, std::vector<RawEvent>& events, std::size_t from, HookHost& host) {
  const bool shown = kb.open && kb.panel;
  if (!shown && !kb.press_on_panel && kb.fingers.empty()) {
    kb.pressed_key.reset();
    return;
  }
  const auto on_panel = [&](ImVec2 p) { return kb.open && kb.panel && kb.panel->Contains(p); };
  std::vector<RawEvent> out;
  out.reserve(events.size() + 2);
  for (std::size_t i = 0; i < events.size(); ++i) {
    RawEvent& e = events[i];
    if (i < from) {
      out.push_back(std::move(e));
      continue;
    }
    if (e.kind == RawKind::Touch) {
      const auto held = std::find(kb.fingers.begin(), kb.fingers.end(), e.touch_id);
      if (e.phase == TouchPhase::Start) {
        // The same finger again: its lift was lost.
        if (held != kb.fingers.end()) kb.fingers.erase(held);
        if (on_panel(e.pos)) {
          kb.fingers.push_back(e.touch_id);
          continue;
        }
      } else if (held != kb.fingers.end()) {
        if (is_touch_end(e)) kb.fingers.erase(held);
        continue;
      }
      out.push_back(std::move(e));
      continue;
    }
    if (is_primary_press(e) && on_panel(e.pos)) {
      kb.press_on_panel = true;
      kb.pressed_key = key_index_at(kb, e.pos);
      kb.press = Hand{};
      hand_goes_down(kb.press, e.pos, TimePoint{});
      hand_take(kb.press, HandOwner::Button, kb.pressed_key ? key_control(*kb.pressed_key) : kPanelControl);
      out.push_back(RawEvent::moved(e.pos, e.source));
      continue;
    }
    if (is_primary_press(e)) {
      // A press off the panel: whatever the keyboard held has ended.
      kb.press_on_panel = false;
      kb.pressed_key.reset();
    }
    if (is_primary_release(e) && kb.press_on_panel) {
      const ImVec2 at = e.pos;
      const std::optional<std::size_t> pressed = kb.pressed_key;
      kb.press_on_panel = false;
      kb.pressed_key.reset();
      out.push_back(RawEvent::moved(at, e.source));
      hand_lifts(kb.press, at);
      const bool over = key_index_at(kb, at) == pressed;
      // The keys of the last frame drawn: the keyboard may have closed (and
      // opened again) under a finger.
      const bool key_shown = pressed && kb.open && *pressed < kb.hits.size();
      if (key_shown && is_tap(kb.press, TapAsk{key_control(*pressed), true, over, false})) {
        const KeyHit copy = kb.hits[*pressed];
        const KeyOutput typed = tap_key(kb, copy);
        if (typed.text) out.push_back(RawEvent::text_event(*typed.text));
        if (typed.key) {
          out.push_back(RawEvent::key_event(*typed.key, true));
          out.push_back(RawEvent::key_event(*typed.key, false));
        }
        host.request_repaint();
      }
      continue;
    }
    if (e.kind == RawKind::PointerMoved && kb.press_on_panel) hand_moves(kb.press, e.pos);
    if (e.kind == RawKind::PointerGone) {
      kb.press_on_panel = false;
      kb.pressed_key.reset();
    }
    out.push_back(std::move(e));
  }
  events = std::move(out);
}

}  // namespace vtl
