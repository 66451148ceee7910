// The own on-screen keyboard's taps.
#include "app/input/steps.hpp"

namespace vtl {

// Presses on the own keyboard's panel never reach the toolkit, and the text
// field keeps its focus. A key types only when both the press and the
// release land on it as it was drawn: a press that began off the panel (the
// tap that opened the keyboard) stays the toolkit's and types nothing. The
// controller's clicks, added after the first run, are taken the same way by
// a second run from their place on.
void keyboard_taps(KeyboardState& kb, std::vector<RawEvent>& events, std::size_t from, HookHost& host) {
  if (!kb.open || !kb.panel) {
    kb.press_on_panel = false;
    kb.pressed_key.reset();
    return;
  }
  std::vector<RawEvent> out;
  out.reserve(events.size() + 2);
  for (std::size_t i = 0; i < events.size(); ++i) {
    RawEvent& e = events[i];
    if (i < from) {
      out.push_back(std::move(e));
      continue;
    }
    if (is_primary_press(e) && kb.open && kb.panel->Contains(e.pos)) {
      kb.press_on_panel = true;
      kb.pressed_key = key_index_at(kb, e.pos);
      out.push_back(RawEvent::moved(e.pos, e.source));
      continue;
    }
    if (is_primary_release(e) && kb.press_on_panel) {
      const ImVec2 at = e.pos;
      const std::optional<std::size_t> pressed = kb.pressed_key;
      kb.press_on_panel = false;
      kb.pressed_key.reset();
      out.push_back(RawEvent::moved(at, e.source));
      if (pressed && kb.open && key_index_at(kb, at) == pressed) {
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
    if (e.kind == RawKind::PointerGone) {
      kb.press_on_panel = false;
      kb.pressed_key.reset();
    }
    out.push_back(std::move(e));
  }
  events = std::move(out);
}

}  // namespace vtl
