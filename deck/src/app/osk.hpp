#pragma once
// The own on-screen keyboard, shown when Steam's keyboard cannot be started:
// three rows of ten keys, a mode row and "done". Keys type into the focused
// text field through text and key events of the toolkit's input.
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>
#include <string>
#include <string_view>

#include "i18n/tr.hpp"

namespace vtl {

struct DeckApp;
struct Palette;

// What a key does when tapped.
enum class KeyAction : std::uint8_t { Type, Shift, Mode, Done };

struct KeyOutput {
  std::optional<std::string> text;
  std::optional<ImGuiKey> key;  // a press of this key
  friend bool operator==(const KeyOutput&, const KeyOutput&) = default;
};

// A key's rectangle as drawn in the last frame.
struct KeyHit {
  ImRect rect;
  KeyAction action = KeyAction::Type;
  KeyOutput out;
};

struct KeyboardState {
  bool open = false;
  bool shift = false;    // letters in upper case; a toggle, not cleared after a key
  bool symbols = false;  // the symbol layout instead of the letters
  bool text_focus_last = false;  // a text field had the focus in the last frame
  // Filled while drawing, and only in a frame that shows the panel. The
  // raw-input hook takes the pointer presses on the panel before the toolkit
  // sees them, so a tap on a key never takes the focus away from the text
  // field being typed into.
  std::vector<KeyHit> hits;
  std::optional<ImRect> panel;
  // The presses that land on the panel are the keyboard's in the hand's
  // record until they lift (the input hook's keyboard step).
};

// The ten keys of a row (0..2) of the letter or symbol layout. The letter
// layout's backspace key is the icon glyph U+E14A.
const std::array<std::string_view, 10>& keyboard_row(int row, bool symbols);
extern const std::string_view kBackspaceGlyph;  // U+E14A
extern const std::string_view kShiftGlyph;      // U+E5F2
extern const std::string_view kEnterGlyph;      // U+E31B

// The shown label: a single ASCII letter in upper case while shift is on in
// the letter layout.
std::string key_label(std::string_view key, bool shift, bool symbols);
KeyOutput key_output(std::string_view key, bool shift, bool symbols);
// A tap on a key of the last frame: changes the state (shift, mode, done)
// and returns what the key types.
KeyOutput tap_key(KeyboardState& kb, const KeyHit& hit);
// The key under a point, as its place in `hits`, if any.
std::optional<std::size_t> key_index_at(const KeyboardState& kb, ImVec2 p);

// Asks Steam to show its keyboard, without waiting; true when it started.
bool open_steam_keyboard();

// A text field gained the focus: Steam's keyboard first, the own one only
// when that cannot be started. `open_steam` returns whether it started.
template <class OpenSteam>
void on_text_focus(KeyboardState& kb, bool focus_now, OpenSteam&& open_steam) {
  if (focus_now && !kb.text_focus_last && !open_steam()) kb.open = true;
  kb.text_focus_last = focus_now;
}

// The panel's inner width and how its keys fit it: 760 points where the
// screen has room, less on a narrow (or zoomed) window, where the gaps
// between keys shrink first, then the keys themselves. The widest row
// always fits whole.
inline constexpr float kKeyboardWidth = 760, kKeyboardMargin = 14;
inline constexpr float kKeyboardEdge = 8;  // kept free on each side of the screen
struct KeyboardMetrics {
  float content_width = kKeyboardWidth;
  float gap = 0;  // between keys of a row
  float key_scale = 1;
};
KeyboardMetrics keyboard_metrics(float screen_width, float item_gap);

// The panel, anchored at the bottom centre and raised 92 points.
void draw_keyboard(KeyboardState& kb, const Palette& p, UiLang lang);

}  // namespace vtl
