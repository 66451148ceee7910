// The own on-screen keyboard's taps.
#include "app/input/steps.hpp"

namespace vtl {

namespace {

// The key in `hits` as the hand's record names it, and the panel between
// the keys.
constexpr ImGuiID kKeyControls = 0x6b657900u;
constexpr ImGuiID kPanelControl = 0x6b6579ffu;
ImGuiID key_control(std::size_t index) { return kKeyControls + static_cast<ImGuiID>(index); }
std::optional<std::size_t> key_of(ImGuiID control) {
  if (control < kKeyControls || control >= kPanelControl) return std::nullopt;
  return control - kKeyControls;
}

bool starts_press(const RawEvent& e) {
  return is_primary_press(e) || (e.kind == RawKind::Touch && e.phase == TouchPhase::Start);
}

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
void keyboard_taps(KeyboardState& kb, Presses& hands, std::vector<RawEvent>& events, std::size_t from,
                   HookHost& host) {
  const auto on_panel = [&](ImVec2 p) { return kb.open && kb.panel && kb.panel->Contains(p); };
  std::vector<RawEvent> out;
  out.reserve(events.size() + 2);
  for (std::size_t i = 0; i < events.size(); ++i) {
    RawEvent& e = events[i];
    Hand* press = i < from ? nullptr : hands.find(e.press);
    if (press && starts_press(e) && on_panel(press->at)) {
      const std::optional<std::size_t> key = key_index_at(kb, press->at);
      hand_take(*press, HandOwner::Keyboard, key ? key_control(*key) : kPanelControl);
    }
    if (!press || press->owner != HandOwner::Keyboard) {
      out.push_back(std::move(e));
      continue;
    }
    // The keyboard's own press.
    if (e.kind == RawKind::Touch) continue;
    if (is_primary_press(e)) {
      out.push_back(RawEvent::moved(e.pos, e.source));
    } else if (is_primary_release(e)) {
      const ImVec2 at = e.pos;
      const std::optional<std::size_t> pressed = key_of(press->control);
      out.push_back(RawEvent::moved(at, e.source));
      const bool over = key_index_at(kb, at) == pressed;
      // The keys of the last frame drawn: the keyboard may have closed (and
      // opened again) under a finger.
      const bool key_shown = pressed && kb.open && *pressed < kb.hits.size();
      if (key_shown && is_tap(*press, TapAsk{press->control, true, over, false})) {
        const KeyHit copy = kb.hits[*pressed];
        const KeyOutput typed = tap_key(kb, copy);
        if (typed.text) out.push_back(RawEvent::text_event(*typed.text));
        if (typed.key) {
          out.push_back(RawEvent::key_event(*typed.key, true));
          out.push_back(RawEvent::key_event(*typed.key, false));
        }
        host.request_repaint();
      }
    } else {
      out.push_back(std::move(e));
    }
  }
  events = std::move(out);
}

}  // namespace vtl
