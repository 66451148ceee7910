#pragma once
// The gamepad page's decisions, apart from any drawing: the drawing's size,
// the drawn screen's lines, the panels' states and texts, and what the
// assign buttons open.
#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/clock.hpp"
#include "binds/binds_state.hpp"
#include "config/deck_config.hpp"
#include "gamepad/deck_drawing.hpp"
#include "i18n/tr.hpp"
#include "input/input_feed.hpp"

namespace vtl {

struct DeckApp;

// The drawing's size for the width at hand and the scale setting.
ImVec2 deck_drawing_size(float available_width, float scale);

// Names of the pressed controls for the drawn screen: set button bits in bit
// order, then LT and RT above 0.08; at most seven.
std::vector<std::string> pressed_names(const PadState& state);

enum class BottomLineKind : std::uint8_t { AssignHint, Pressed, PressAButton, NoAccess };
struct BottomLine {
  BottomLineKind kind;
  std::string text;
};
BottomLine bottom_line(bool selected, const PadState& state, bool has_devices, UiLang lang);

// Seconds from `at` to `now`; a time in the future counts as 0.
double seconds_since(Instant at, Instant now);

// The drawn screen's dot: a status that arrived less than 3 s ago.
bool status_fresh(bool has_status, Instant received_at, Instant now);

// "A · 0x130" while the press is under 6 s old (or in the future).
std::optional<std::string> last_key_line(const std::optional<KeyPress>& press, Instant now);

// "L: reports 12 · bit 1 · press 40 · +0.25 -1.00" (or "--" without a point).
std::string trackpad_line(char side, const TrackpadView& view, UiLang lang);

// The virtual pad as the panels see it.
enum class PadPanelState : std::uint8_t { NoPad, Creating, Paused, Live };
PadPanelState pad_panel_state(bool has_pad, bool creating, bool live);
// The live row's dot colour role, text and button text.
enum class DotTone : std::uint8_t { Good, Warn, Faint };
struct LiveRow {
  DotTone dot;
  std::string text;
  std::string button;
};
LiveRow live_row(PadPanelState state, UiLang lang);

// "{kind} · connected|waiting · streaming|paused" under the pad's name.
std::string pad_status_line(PadKind kind, bool connected, bool live, UiLang lang);

// No bind of the list (enabled or not) has a button trigger on this code.
bool control_unbound(const std::vector<Bind>& binds, const std::string& code_text);

// "assign a bind" and "capture from deck": a new bind named after the
// control, on its button trigger, doing nothing yet.
BindEditor bind_editor_for_control(std::uint8_t control);

// The trackpad's touch for the drawing: recent while under 0.25 s old.
PadTouch pad_touch(const TrackpadView& view, Instant now);

}  // namespace vtl
