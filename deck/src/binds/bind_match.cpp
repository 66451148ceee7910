/*
 * Routes each input event to a capture, to the binds it matches or to the general input handling.
 * handle_input_event splits key presses, releases and gestures; key_pressed and gesture_received
 * offer the input to the capture first and then, unless pad_live is set, look for binds. Keys can
 * run several binds, a gesture at most one, and a gesture without a bind goes to
 * handle_global_swipe. The set held_codes is shared by all key handling: presses add to it,
 * releases take from it, and combos are checked against it.
 */
#include "binds/bind_match.hpp"

#include <algorithm>

#include "app/deck_app.hpp"
#include "app/input/hook_state.hpp"
#include "binds/global_swipes.hpp"
#include "binds/bind_capture.hpp"
#include "binds/labels.hpp"
#include "binds/run_action.hpp"
#include "input/input.hpp"
#include "util/text.hpp"

namespace vtl {

using namespace std::chrono_literals;

namespace {

// A combo entry as a code: decimal digits with an optional leading "+".
std::optional<std::uint16_t> combo_code(std::string_view entry) {
  auto code = parse_unsigned(entry, 10);
  // Larger numbers are refused because the cast would wrap them: 65537 would turn into code 1.
  if (!code || *code > 0xffff) return std::nullopt;
  return static_cast<std::uint16_t>(*code);
}

// A button needs equal code text. A combo needs at least two codes, all of them held, and must
// itself name the pressed code: with 704 and 706 bound, pressing 706 while 704 is down matches,
// but pressing 705 while both are down does not run the combo again.
bool matches(const Bind& b, const std::string& code_text, const std::set<std::uint16_t>& held) {
  if (!b.enabled) return false;
  if (const auto* btn = b.trigger.get_if<Trigger::Button>()) return btn->code == code_text;
  const auto* combo = b.trigger.get_if<Trigger::Combo>();
  if (!combo || combo->codes.size() < 2) return false;
  bool names_code = false;
  for (const std::string& entry : combo->codes) {
    const auto code = combo_code(entry);
    if (!code || !held.contains(*code)) return false;
    names_code = names_code || entry == code_text;
  }
  return names_code;
}

void run_bind_action(DeckApp& app, const Action& action, Instant now) {
  if (app.services.run_action)
    app.services.run_action(app, action, now);
  else
    run_action(app, action, now);
}

void key_pressed(DeckApp& app, const InputEvent::Key& key, Instant now) {
  BindState& b = app.binds;
  // The code goes in before matching, so that the key just pressed counts as held for its combo;
  // insert reports false when it was already there.
  const bool was_held = !b.held_codes.insert(key.code).second;
  b.last_key_press = KeyPress{key.label, key.code, now};
  if (was_held) return;  // auto-repeat, or a release never seen
  // With pad_live set a press can still be captured, but it runs no bind and queues no pointer
  // button.
  const bool live = app.link.pad_live;
  if (!live && !b.capture_mode && !code_used_by_bind(app.config.binds, key.code))
    queue_pointer_button(app.hook, key.code);
  // Comes before matching, so a press meant for the editor, even one the capture ignores, runs no
  // bind.
  if (capture_key_press(app, key.code, key.label, key.device, now)) return;
  if (!live && !recent_pad_click_after_gesture(app, key.code, now)) run_binds_for_code(app, key.code, now);
}

void gesture_received(DeckApp& app, const GestureSpec& spec, Instant now) {
  BindState& b = app.binds;
  b.last_gesture = std::make_pair(spec, now);
  if (capture_gesture(app, spec, now)) return;
  if (app.link.pad_live) return;
  auto bind = bind_for_gesture(app.config.binds, spec);
  if (!bind) return handle_global_swipe(app, spec, now);
  // Remembered only for a zone gesture that found a bind; recent_pad_click_after_gesture uses it
  // to hold back the click of the same pad.
  if (spec.pad && spec.zone) b.last_pad_gesture_bind = std::make_pair(*spec.pad, now);
  run_bind_action(app, bind->action, now);
}

}  // namespace

void handle_input_event(DeckApp& app, const InputEvent& event, Instant now) {
  if (const auto* key = std::get_if<InputEvent::Key>(&event.v)) {
    if (key->pressed)
      key_pressed(app, *key, now);
    else
      app.binds.held_codes.erase(key->code);
    return;
  }
  if (const auto* g = std::get_if<InputEvent::Gesture>(&event.v)) return gesture_received(app, g->spec, now);
  apply_input_event(app, event, now);
}

const Bind* match_bind_for_code(const std::vector<Bind>& binds, const std::string& code_text,
                                const std::set<std::uint16_t>& held, std::size_t& next) {
  while (next < binds.size()) {
    // The position moves on before the test, so the next call starts behind a bind that was
    // returned. The pointer is good only while the list is unchanged.
    const Bind& b = binds[next++];
    if (matches(b, code_text, held)) return &b;
  }
  return nullptr;
}

void run_binds_for_code(DeckApp& app, std::uint16_t code, Instant now) {
  const std::string text = std::to_string(code);
  // Every match is copied before any runs: an action may change the list.
  std::vector<Action> actions;
  std::size_t next = 0;
  while (const Bind* b = match_bind_for_code(app.config.binds, text, app.binds.held_codes, next))
    actions.push_back(b->action);
  for (const Action& a : actions) run_bind_action(app, a, now);
}

// Held keys play no part here, so the first key of a combo already counts as used and is not
// queued as a pointer button.
bool code_used_by_bind(const std::vector<Bind>& binds, std::uint16_t code) {
  const std::string text = std::to_string(code);
  return std::any_of(binds.begin(), binds.end(), [&](const Bind& b) {
    if (!b.enabled) return false;
    if (const auto* btn = b.trigger.get_if<Trigger::Button>()) return btn->code == text;
    const auto* combo = b.trigger.get_if<Trigger::Combo>();
    return combo && std::find(combo->codes.begin(), combo->codes.end(), text) != combo->codes.end();
  });
}

bool recent_pad_click_after_gesture(const DeckApp& app, std::uint16_t code, Instant now) {
  // Code 289 belongs to the left pad and 290 to the right one; no other code is held back.
  if (code != 289 && code != 290) return false;
  const auto& last = app.binds.last_pad_gesture_bind;
  if (!last || last->first != (code == 289 ? PadSide::Left : PadSide::Right)) return false;
  // A click 150 ms after the gesture is held back and one at 200 ms is not; a click stamped
  // earlier than the gesture counts as recent.
  return now < last->second || now - last->second < 200ms;
}

std::vector<Bind> find_bind_by_button_code(const std::vector<Bind>& binds, const std::string& code_text) {
  std::vector<Bind> out;
  for (const Bind& b : binds)
    if (const auto* btn = b.trigger.get_if<Trigger::Button>(); btn && btn->code == code_text) out.push_back(b);
  return out;
}

std::vector<std::string> gesture_candidates(const GestureSpec& spec) {
  std::vector<std::string> ids{gesture_id(spec)};
  if (!spec.zone) return ids;
  GestureSpec other = spec;
  if (spec.zone->span < 4) {
    // Integer division rounds down to a multiple of 4: a zone at column 5, row 2 lies in the
    // quarter at column 4, row 0.
    other.zone = PadZone{static_cast<std::uint8_t>(spec.zone->col / 4 * 4),
                         static_cast<std::uint8_t>(spec.zone->row / 4 * 4), 4};
    ids.push_back(gesture_id(other));
  }
  other.zone.reset();
  ids.push_back(gesture_id(other));
  return ids;
}

std::optional<Bind> bind_for_gesture(const std::vector<Bind>& binds, const GestureSpec& spec) {
  std::vector<std::pair<const Bind*, std::string>> gesture_binds;
  for (const Bind& b : binds)
    if (const auto* g = b.trigger.get_if<Trigger::Gesture>(); g && b.enabled)
      gesture_binds.emplace_back(&b, gesture_id(g->spec));
  // Candidates form the outer loop, so the narrower match beats list order: a bind for the exact
  // zone wins over an earlier one without a zone.
  for (const std::string& id : gesture_candidates(spec))
    for (const auto& [bind, bind_id] : gesture_binds)
      if (bind_id == id) return *bind;
  return std::nullopt;
}

}  // namespace vtl
