#include "binds/bind_capture.hpp"

#include <array>
#include <string>

#include "app/deck_app.hpp"
#include "app/tick.hpp"
#include "binds/labels.hpp"
#include "i18n/tr.hpp"
#include "util/text.hpp"

namespace vtl {

using namespace std::chrono_literals;

namespace {

struct ControlCode {
  const char* label;
  const char* code;
};

// The sticks give the codes of their clicks, the trackpads those of theirs
// and the touchscreen its touch code.
constexpr std::array<ControlCode, 26> kControls = {{
    {"A", "304"},          {"B", "305"},           {"X", "307"},          {"Y", "308"},
    {"d-pad up", "544"},   {"d-pad down", "545"},  {"d-pad left", "546"}, {"d-pad right", "547"},
    {"LB", "310"},         {"RB", "311"},          {"LT", "312"},         {"RT", "313"},
    {"View", "314"},       {"Menu", "315"},        {"Steam", "316"},      {"L3", "317"},
    {"R3", "318"},         {"L4", "704"},          {"L5", "706"},         {"R4", "705"},
    {"R5", "707"},         {"left stick", "317"},  {"right stick", "318"}, {"left trackpad", "289"},
    {"right trackpad", "290"}, {"touchscreen", "330"},
}};

bool blank(std::string_view text) { return trim(text).empty(); }

}  // namespace

Trigger button_trigger_for_control(std::size_t control) {
  const ControlCode& c = kControls.at(control);
  return Trigger::Button{"steam deck", c.code, c.label};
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
  editor.trigger = std::move(trigger);
}

void start_bind_capture(DeckApp& app, Instant now) {
  BindState& b = app.binds;
  b.capture_mode = true;
  b.capture_started_at = now;
  app.hook.touch = TouchTracker{};
  app.hook.capture_press.reset();
  b.last_gesture_capture.reset();
}

bool capture_key_press(DeckApp& app, std::uint16_t code, std::string_view label, std::string_view device,
                       Instant now) {
  const BindState& b = app.binds;
  if (!b.capture_mode) return false;
  const bool too_early = b.capture_started_at && !at_least(*b.capture_started_at, now, 300ms);
  const bool touch_code = code >= 325 && code <= 335;
  if (!too_early && !touch_code) capture_button(app, code, label, device, now);
  return true;
}

void capture_button(DeckApp& app, std::uint16_t code, std::string_view label, std::string_view device, Instant now) {
  BindState& b = app.binds;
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

bool take_capture_input(DeckApp& app, const InputEvent& event, Instant now) {
  if (const auto* key = std::get_if<InputEvent::Key>(&event.v))
    return key->pressed && capture_key_press(app, key->code, key->label, key->device, now);
  if (const auto* gesture = std::get_if<InputEvent::Gesture>(&event.v)) return capture_gesture(app, gesture->spec, now);
  return false;
}

}  // namespace vtl
