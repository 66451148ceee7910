#pragma once
// The drawing of the deck on the gamepad page: its controls, its geometry,
// its fixed colours and the painters of each kind of control.
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "gamepad/deck_controls.hpp"
#include "input/gestures.hpp"
#include "theme/colour.hpp"
#include "theme/palette.hpp"

namespace vtl {

struct DeckLayout {
  struct Back {
    std::uint8_t control;
    ImRect rect;
  };
  std::array<Back, 4> back;  // L4, L5, R4, R5
  ImRect body, screen;
  ImRect left_trigger, right_trigger, left_bumper, right_bumper;
  ImVec2 left_stick, right_stick;
  float stick_radius = 0;
  ImVec2 dpad;
  float dpad_dx = 0, dpad_dy = 0;
  ImVec2 dpad_key;  // size
  ImVec2 face;
  float face_dx = 0, face_dy = 0, face_radius = 0;
  ImRect left_pad, right_pad;
  ImVec2 view, menu;
  float view_radius = 0;
  ImRect steam, quick_access;
};
DeckLayout layout_deck(const ImRect& area);
// The rectangle of d-pad key 4..7 (up, down, left, right).
ImRect dpad_key_rect(const DeckLayout& l, std::uint8_t index);
// Centre of face button 0..3 (A, B, X, Y).
ImVec2 face_centre(const DeckLayout& l, std::uint8_t index);
// The tap rectangle of a control; L3 and R3 share their stick's square.
ImRect deck_control_rect(const DeckLayout& l, std::uint8_t control);

// (1 − t)·a + t·b per premultiplied channel, each rounded by +0.5, clamped
// and truncated.
Colour mix_colour(Colour a, Colour b, float t);

struct DeckColours {
  Colour body, body_outline, body_shadow, sheen, key, key_shadow, stick_shadow, stick_knob, screen;
};
DeckColours deck_colours(bool dark);
Colour face_press_colour(std::uint8_t control);

// "LT 50": the unsmoothed value × 100 rounded half away from zero.
std::string trigger_text(std::string_view label, float value);

struct PadTouch {
  bool recent = false;
  float x = 0, y_down = 0;  // −1..1, y as on the screen
};

// Painters; each keys its animation by a fixed kind text and the id.
ImRect draw_key_button(const Palette& p, std::string_view label, bool pressed, ImVec2 centre, float radius,
                       Colour press, Colour key, bool glow, std::string_view id);
void draw_trigger(const Palette& p, const ImRect& r, std::string_view label, Colour accent, std::string_view id,
                  float value, bool glow);
void draw_stick(const Palette& p, bool pressed, Colour key, std::string_view id, bool glow, ImVec2 centre, float radius,
                float x, float y, Colour knob, Colour shadow);
void draw_bumper(Colour line, Colour accent, const ImRect& r, std::string_view label, bool pressed, Colour key,
                 Colour text, std::string_view id);
void draw_trackpad(const Palette& p, const ImRect& r, std::string_view letter, bool clicked, Colour key,
                   std::string_view id, bool glow, const PadTouch& touch);
// Body, grips, sheen, bezel, screen and its two glows.
void draw_deck_backdrop(const Palette& p, const DeckLayout& l, const DeckColours& c, float h);
// The invisible tap area of a control; a tap writes its index.
void control_hit(std::uint8_t control, const ImRect& r, std::uint8_t& selection);

// The press animation under a kind and id: 0.07 s towards the flag.
float press_animation(std::string_view kind, std::string_view id, bool on);

}  // namespace vtl
