/*
 * Turns the next button press or gesture into the trigger of the open bind editor.
 * start_bind_capture sets capture_mode and the start time; capture_key_press filters presses and
 * hands a usable one to capture_button, while capture_gesture does its own filtering. Both endings
 * clear capture_mode, load the trigger through load_trigger_into_editor, name a still unnamed bind
 * after the input and show a toast.
 */
#include "binds/bind_capture.hpp"

#include <string>

#include "app/deck_app.hpp"
#include "app/tick.hpp"
#include "binds/labels.hpp"
#include "gamepad/deck_controls.hpp"
#include "i18n/tr.hpp"
#include "util/text.hpp"

namespace vtl {

using namespace std::chrono_literals;

namespace {

bool blank(std::string_view text) { return trim(text).empty(); }

}  // namespace

Trigger button_trigger_for_control(std::size_t control) {
  const DeckControlInfo& c = kDeckControlTable.at(control);
  return Trigger::Button{"steam deck", std::to_string(c.code), c.label};
}

void load_trigger_into_editor(BindEditor& editor, Trigger trigger) {
  if (const auto* combo = trigger.get_if<Trigger::Combo>()) {
    std::string joined;
    for (const std::string& code : combo->codes) {
      if (!joined.empty()) joined += ", ";
      joined += code;
    }
    editor.codes_text = std::move(joined);
    editor.label_text = combo->label;
  } else if (const auto* button = trigger.get_if<Trigger::Button>()) {
    editor.button_code_text = button->code;
    editor.button_label_text = button->label;
  }
  // Moved last, because combo and button above point into trigger and their texts must be copied
  // out first.
  editor.trigger = std::move(trigger);
}

void start_bind_capture(DeckApp& app, Instant now) {
  BindState& b = app.binds;
  b.capture_mode = true;
  b.capture_started_at = now;
  forget_touch_gesture(app.hook);
  b.last_gesture_capture.reset();
}

bool capture_key_press(DeckApp& app, std::uint16_t code, std::string_view label, std::string_view device,
                       Instant now) {
  const BindState& b = app.binds;
  if (!b.capture_mode) return false;
  // The guard needs a start time: with a start at 0 ms a press at 200 ms is swallowed and one at
  // 400 ms is taken, while an empty capture_started_at lets any press through.
  const bool too_early = b.capture_started_at && !at_least(*b.capture_started_at, now, 300ms);
  const bool touch_code = code >= 325 && code <= 335;
  if (!too_early && !touch_code) capture_button(app, code, label, device, now);
  return true;
}

void capture_button(DeckApp& app, std::uint16_t code, std::string_view label, std::string_view device, Instant now) {
  BindState& b = app.binds;
  // Cleared before the editor check, so a press ends the capture even when no editor is there to
  // receive it.
  b.capture_mode = false;
  if (!b.bind_editor) return;
  BindEditor& editor = *b.bind_editor;
  load_trigger_into_editor(editor, Trigger::Button{std::string(device), std::to_string(code), std::string(label)});
  if (blank(editor.name)) editor.name = std::string(label);
  show_toast_text(app, std::string(tr(app.lang, "кнопка записана", "button captured")) + ": " + std::string(label) + " (" +
                      std::to_string(code) + ")",
                  ToastKind::Info, now);
}

bool capture_gesture(DeckApp& app, const GestureSpec& spec, Instant now) {
  BindState& b = app.binds;
  // Checked before capture_mode, since the capture that set this time has already cleared that
  // flag; in the other order a follow-up gesture would go on to run a bind.
  if (b.last_gesture_capture && !at_least(*b.last_gesture_capture, now, 900ms)) return true;
  if (!b.capture_mode) return false;
  b.last_gesture_capture = now;
  b.capture_mode = false;
  if (!b.bind_editor) return true;
  BindEditor& editor = *b.bind_editor;
  load_trigger_into_editor(editor, Trigger::Gesture{spec});
  const std::string label = gesture_label(spec, app.lang);
  if (blank(editor.name)) editor.name = label;
  show_toast_text(app, std::string(tr(app.lang, "жест записан", "gesture captured")) + ": " + label, ToastKind::Info,
                  now);
  return true;
}

}  // namespace vtl
