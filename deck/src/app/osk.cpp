/*
 * Draws the panel and records each key's rectangle and output in KeyboardState; presses are then
 * answered from that record through key_index_at and tap_key. A shown frame rebuilds the list, so
 * a hit describes the keys as last drawn, and a change of shift or layout appears with the next
 * drawing. draw_keyboard sizes the keys with keyboard_metrics, then lays out the title line, three
 * key rows and the mode row. The macro has to precede the ImGui headers, as it enables the ImVec2
 * sum used for the panel rectangle.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "app/osk.hpp"

#include <algorithm>
#include <cmath>

#include "app/top_bar.hpp"
#include "theme/toolkit_window.hpp"
#include "theme/style.hpp"
#include "theme/widgets.hpp"
#include "util/process.hpp"

namespace vtl {

const std::string_view kBackspaceGlyph = "\xEE\x85\x8A";
const std::string_view kShiftGlyph = "\xEE\x97\xB2";
const std::string_view kEnterGlyph = "\xEE\x8C\x9B";

namespace {

// The glyph constants stand above this table because it copies the backspace view when it is
// built. A key is a string and not a char, since the dash and the glyph take several bytes.
const std::array<std::array<std::string_view, 10>, 3> kLetters{{
    {"q", "w", "e", "r", "t", "y", "u", "i", "o", "p"},
    {"a", "s", "d", "f", "g", "h", "j", "k", "l", "\u2014"},
    {"z", "x", "c", "v", "b", "n", "m", ".", "@", kBackspaceGlyph},
}};

const std::array<std::array<std::string_view, 10>, 3> kSymbols{{
    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"},
    {"@", "#", "$", "%", "&", "*", "-", "_", "=", "+"},
    {".", ",", ":", ";", "'", "\"", "/", "\\", "?", "!"},
}};

bool single_ascii_letter(std::string_view s) {
  return s.size() == 1 && ((s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z'));
}

}  // namespace

// A row outside 0..2 is clamped, so 5 gives the last row instead of an index past the array. The
// reference points into a table of static lifetime.
const std::array<std::string_view, 10>& keyboard_row(int row, bool symbols) {
  const auto& layout = symbols ? kSymbols : kLetters;
  return layout[static_cast<std::size_t>(std::clamp(row, 0, 2))];
}

std::string key_label(std::string_view key, bool shift, bool symbols) {
  std::string s(key);
  // Only a lower-case letter is moved: 'q' (113) becomes 113 - 97 + 65 = 81, 'Q'. Multi-byte keys
  // fail the one-byte test and pass through whole.
  if (shift && !symbols && single_ascii_letter(key) && s[0] >= 'a') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

KeyOutput key_output(std::string_view key, bool shift, bool symbols) {
  if (key == kBackspaceGlyph) return KeyOutput{std::nullopt, ImGuiKey_Backspace};
  if (key == kEnterGlyph) return KeyOutput{std::nullopt, ImGuiKey_Enter};
  // The key drawn as a dash is the second space bar.
  if (key == "\u2014" || key == " ") return KeyOutput{std::string(" "), std::nullopt};
  // The typed text is the label itself, so the shown and the typed case cannot differ.
  return KeyOutput{key_label(key, shift, symbols), std::nullopt};
}

bool open_steam_keyboard() { return spawn_detached("steam", {"steam://open/keyboard"}).ok(); }

// A typing key changes no state and hands back the output stored when it was drawn. The other keys
// flip or clear a flag and end in an empty output, which types nothing.
KeyOutput tap_key(KeyboardState& kb, const KeyHit& hit) {
  switch (hit.action) {
    case KeyAction::Type: return hit.out;
    case KeyAction::Shift: kb.shift = !kb.shift; break;
    case KeyAction::Mode: kb.symbols = !kb.symbols; break;
    case KeyAction::Done: kb.open = false; break;
  }
  return {};
}

std::optional<std::size_t> key_index_at(const KeyboardState& kb, ImVec2 p) {
  // The index holds only until the next drawing, which clears and refills the list.
  for (std::size_t i = 0; i < kb.hits.size(); ++i)
    if (kb.hits[i].rect.Contains(p)) return i;
  return std::nullopt;
}

namespace {

constexpr float kKeyWidth = 54, kWideKey = 58, kModeKey = 78, kSpaceBar = 300;

// Keys are drawn by the kit but pressed through the raw-input hook, which
// reads the rectangles registered here.
void key_button(KeyboardState& kb, const Palette& p, const KeyboardMetrics& m, Role role, std::string_view label,
                float width, KeyAction action, KeyOutput out = {}) {
  // The rectangle comes from the drawn button, so the touch area follows the scaled width.
  Response r = glyph_button(role, label, p, width * m.key_scale);
  kb.hits.push_back(KeyHit{r.rect, action, std::move(out)});
}

void next_key(const KeyboardMetrics& m) { ImGui::SameLine(0.0f, m.gap); }

void key(KeyboardState& kb, const Palette& p, const KeyboardMetrics& m, std::string_view k) {
  // The role is taken from the bare key and not from its label, so it stays the same when shift
  // turns "q" into "Q".
  key_button(kb, p, m, Role(k), key_label(k, kb.shift, kb.symbols), kKeyWidth, KeyAction::Type,
             key_output(k, kb.shift, kb.symbols));
}

// A layout's keys are known by what they type: the mode row repeats some of
// the symbols, so each layout is a scope of its own.
void draw_key_row(KeyboardState& kb, const Palette& p, const KeyboardMetrics& m, int row) {
  const ItemScope layout(kb.symbols ? "symbols" : "letters");
  if (row == 2) {
    key_button(kb, p, m, Role("shift"), kShiftGlyph, kWideKey, KeyAction::Shift);
    next_key(m);
  }
  const auto& keys = keyboard_row(row, kb.symbols);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    key(kb, p, m, keys[i]);
    if (i + 1 < keys.size()) next_key(m);
  }
  if (row == 2) {
    next_key(m);
    key_button(kb, p, m, Role("enter"), kEnterGlyph, kWideKey, KeyAction::Type,
               KeyOutput{std::nullopt, ImGuiKey_Enter});
  }
}

// With 78 + 300 + 3 × 54 = 540 points of keys and four gaps, this row is narrower than the 656
// points of keys in the widest row, so keyboard_metrics need not consider it. The mode key's label
// names the layout it switches to.
void draw_keyboard_mode_row(KeyboardState& kb, const Palette& p, const KeyboardMetrics& m, UiLang lang) {
  key_button(kb, p, m, Role("mode"), kb.symbols ? "abc" : "123", kModeKey, KeyAction::Mode);
  next_key(m);
  key_button(kb, p, m, Role("space"), tr(lang, "пробел", "space"), kSpaceBar, KeyAction::Type,
             KeyOutput{std::string(" "), std::nullopt});
  for (std::string_view k : {"/", "-", ":"}) {
    next_key(m);
    key(kb, p, m, k);
  }
}

void draw_keyboard_panel(KeyboardState& kb, const Palette& p, UiLang lang) {
  const float width = ImGui::GetContentRegionAvail().x;
  const ImVec2 start = ImGui::GetCursorPos();
  styled_label(caption_text(tr(lang, "клавиатура", "keyboard"), p.faint));
  const std::string done = tr(lang, "готово", "done");
  const float done_w = styled_text_size(sized_text(done, 15, p.ink)).x + 2 * ImGui::GetStyle().FramePadding.x;
  // Puts the button at the right end of the caption's line. If it is wider than the panel, the
  // offset stops at 0 and it starts at the left edge.
  ImGui::SetCursorPos(ImVec2(start.x + std::max(width - done_w, 0.0f), start.y));
  Response r = themed_button(Role("done"), done, p);
  kb.hits.push_back(KeyHit{r.rect, KeyAction::Done, {}});
}

}  // namespace

KeyboardMetrics keyboard_metrics(float screen_width, float item_gap) {
  // The widest row: shift, ten keys and enter, with eleven gaps between.
  constexpr float kWidestKeys = 2 * kWideKey + 10 * kKeyWidth, kGaps = 11, kMinGap = 4;
  KeyboardMetrics m;
  // Whole points: the toolkit sizes the panel in whole points.
  m.content_width = std::clamp(std::floor(screen_width - 2 * (kKeyboardMargin + kKeyboardEdge)), 0.0f, kKeyboardWidth);
  // The lower bound is the smaller of 4 and item_gap, because std::clamp needs its bounds in order
  // even when the style's gap is below 4.
  m.gap = std::clamp((m.content_width - kWidestKeys) / kGaps, std::min(kMinGap, item_gap), item_gap);
  // With an item gap of 8, a 640-point screen leaves 640 - 44 = 596 points: the gap falls to 4 and
  // the keys scale to (596 - 44) / 656, about 0.84. At 1280 the width is capped at 760, the gap
  // stays 8 and the scale 1.
  m.key_scale = std::clamp((m.content_width - kGaps * m.gap) / kWidestKeys, 0.0f, 1.0f);
  return m;
}

void draw_keyboard(KeyboardState& kb, const Palette& p, UiLang lang) {
  // A closed keyboard leaves no rectangles behind, so a point cannot match a key that is no longer
  // shown.
  if (!kb.open) {
    kb.panel.reset();
    kb.hits.clear();
    return;
  }
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  // Raised 92 points where the screen is tall enough for the panel (as last
  // drawn); on a short one it comes down so that its keys stay on screen.
  const float tall = kb.panel ? kb.panel->GetHeight() : 0.0f;
  // A 300-point panel on an 800-point screen has 500 to spare and gets the full 92; on a 360-point
  // screen it is raised by 60.
  const float raise = std::clamp(vp->Size.y - tall, 0.0f, 92.0f);
  // The pivot (0.5, 1) places the window's bottom centre at this point, so a taller panel grows
  // upwards.
  ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y - raise), ImGuiCond_Always,
                          ImVec2(0.5f, 1.0f));
  const KeyboardMetrics m = keyboard_metrics(vp->Size.x, ImGui::GetStyle().ItemSpacing.x);
  ImGui::SetNextWindowContentSize(ImVec2(m.content_width, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(kKeyboardMargin, kKeyboardMargin));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, im_colour_vec(p.bg2));
  ImGui::PushStyleColor(ImGuiCol_Border, im_colour_vec(p.line_strong));
  ImGui::Begin("##deck-keyboard", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
  bring_window_to_front();
  // Emptied before the first key is drawn, since each key appends; otherwise old rectangles would
  // pile up and be matched first.
  kb.hits.clear();
  ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true);
  draw_keyboard_panel(kb, p, lang);
  ImGui::Dummy(ImVec2(0, 4));
  for (int row = 0; row < 3; ++row) {
    draw_key_row(kb, p, m, row);
    ImGui::Dummy(ImVec2(0, 4));
  }
  draw_keyboard_mode_row(kb, p, m, lang);
  ImGui::Dummy(ImVec2(0, 2));
  styled_label(sized_text(tr(lang, "сначала коснитесь поля ввода", "tap a text field first"), 13, p.faint));
  ImGui::PopItemFlag();
  // In the frame the panel is first made the toolkit measures it unseen, at
  // its default place and not yet where it is anchored: no key is under a
  // finger there.
  if (window_hidden()) {
    kb.hits.clear();
    kb.panel.reset();
  } else {
    // Read before End, while the panel is still the current window.
    kb.panel = ImRect(ImGui::GetWindowPos(), ImGui::GetWindowPos() + ImGui::GetWindowSize());
  }
  ImGui::End();
  // The counts match the two colours and two style variables pushed before Begin.
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(2);
}

}  // namespace vtl
