/*
 * Works out what the gamepad page shows from plain values: sizes, texts, panel states and a
 * prefilled bind editor. The functions keep no state and take the current time as an argument, so
 * one frame judges every age against the same instant. The page passes in parts of the app's state
 * and paints what comes back.
 */
#include "gamepad/gamepad_model.hpp"

#include <algorithm>
#include <cstdio>

#include "binds/bind_capture.hpp"
#include "link/computers.hpp"

namespace vtl {

using namespace std::chrono_literals;

ImVec2 deck_drawing_size(float available_width, float scale) {
  // The available width is itself one of the limits, so 1000 pixels give 600 at scale 0.6 and stay
  // 1000 at scale 1.4. The floor of 1 keeps the size positive when no width is left.
  const float w = std::max(1.0f, std::min({available_width, available_width * std::clamp(scale, 0.6f, 1.4f), 1120.0f}));
  return ImVec2(w, w / 2.62f);
}

std::vector<std::string> pressed_names(const PadState& state) {
  // A name's position is its bit number, so 0x11 gives A and LB. The page tests the same bits with
  // its own masks.
  static const char* const kNames[] = {"A",    "B",     "X",  "Y",  "LB", "RB", "View", "Menu",
                                       "Steam", "L3",   "R3", "↑",  "↓",  "←",  "→"};
  std::vector<std::string> names;
  for (std::size_t bit = 0; bit < std::size(kNames) && names.size() < 7; ++bit)
    if (state.buttons & (1u << bit)) names.emplace_back(kNames[bit]);
  // Triggers come last, so they are the first to drop out when seven names are already there.
  if (names.size() < 7 && state.lt > 0.08f) names.emplace_back("LT");
  if (names.size() < 7 && state.rt > 0.08f) names.emplace_back("RT");
  return names;
}

BottomLine bottom_line(bool selected, const PadState& state, bool has_devices, UiLang lang) {
  // The order of these checks is the priority: a selected control hides the pressed names, and
  // those hide the hints about devices.
  if (selected) return {BottomLineKind::AssignHint, tr(lang, "нажмите «назначить бинд»", "press “assign bind”")};
  if (auto names = pressed_names(state); !names.empty()) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : "  ") + n;
    return {BottomLineKind::Pressed, text};
  }
  if (has_devices) return {BottomLineKind::PressAButton, tr(lang, "нажмите кнопку", "press a button")};
  return {BottomLineKind::NoAccess, tr(lang, "нет доступа к /dev/input", "no access to /dev/input")};
}

double seconds_since(Instant at, Instant now) {
  return now <= at ? 0.0 : std::chrono::duration<double>(now - at).count();
}

bool status_fresh(bool has_status, Instant received_at, Instant now) {
  // A stamp later than now counts as fresh; the comparison comes first so that the subtraction is
  // not needed for it.
  return has_status && (now < received_at || now - received_at < 3s);
}

std::optional<std::string> last_key_line(const std::optional<KeyPress>& press, Instant now) {
  if (!press || (now > press->at && now - press->at >= 6s)) return std::nullopt;
  char code[16];
  std::snprintf(code, sizeof code, "0x%x", static_cast<unsigned>(press->code));
  return press->label + " · " + code;
}

std::string trackpad_line(char side, const TrackpadView& view, UiLang lang) {
  std::string point = "--";
  if (view.last_touch) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%+.2f %+.2f", static_cast<double>(view.last_touch->x),
                  static_cast<double>(view.last_touch->y_down));
    point = buf;
  }
  return std::string(1, side) + ": " + tr(lang, "отчётов", "reports") + " " + std::to_string(view.samples) + " · " +
         tr(lang, "бит", "bit") + " " + (view.touch ? "1" : "0") + " · " + tr(lang, "давл.", "press") + " " +
         std::to_string(view.pressure) + " · " + point;
}

PadPanelState pad_panel_state(bool has_pad, bool creating, bool live) {
  // An existing pad outranks a running creation, and the live flag counts for nothing without a
  // pad.
  if (has_pad) return live ? PadPanelState::Live : PadPanelState::Paused;
  return creating ? PadPanelState::Creating : PadPanelState::NoPad;
}

LiveRow live_row(PadPanelState state, UiLang lang) {
  switch (state) {
    case PadPanelState::Live:
      return {DotTone::Good, tr(lang, "live · ввод идёт на компьютер", "live · input goes to the computer"),
              tr(lang, "остановить", "stop")};
    case PadPanelState::Paused:
      return {DotTone::Warn, tr(lang, "пад на паузе", "pad paused"), tr(lang, "выйти в live", "go live")};
    // NoPad and Creating share this row.
    default:
      return {DotTone::Faint, tr(lang, "пад не создан", "pad not created"),
              tr(lang, "создать и включить", "create and go live")};
  }
}

std::string pad_status_line(PadKind kind, bool connected, bool live, UiLang lang) {
  return std::string(pad_kind_label(kind)) + " · " +
         (connected ? tr(lang, "подключён", "connected") : tr(lang, "ожидает", "waiting")) + " · " +
         (live ? tr(lang, "передаётся", "streaming") : tr(lang, "на паузе", "paused"));
}

bool control_unbound(const std::vector<Bind>& binds, const std::string& code_text) {
  return std::none_of(binds.begin(), binds.end(), [&](const Bind& b) {
    // get_if gives null for a trigger of another type, so such binds never match. Codes are
    // compared as decimal text, "304", and an empty list counts as unbound.
    const auto* btn = b.trigger.get_if<Trigger::Button>();
    return btn && btn->code == code_text;
  });
}

BindEditor bind_editor_for_control(std::uint8_t control) {
  BindEditor e;
  // at() throws on an index outside the table, so callers pass a checked control.
  e.name = kDeckControlTable.at(control).label;
  load_trigger_into_editor(e, button_trigger_for_control(control));
  e.action = Action::None{};
  e.enabled = true;
  return e;
}

PadTouch pad_touch(const TrackpadView& view, Instant now) {
  if (!view.last_touch) return {};
  // An old touch keeps its coordinates but loses the recent flag, and draw_trackpad draws the
  // point only with that flag set.
  const bool recent = now < view.last_touch->at || now - view.last_touch->at < 250ms;
  return {recent, view.last_touch->x, view.last_touch->y_down};
}

}  // namespace vtl
