#pragma once
// Small layout pieces the computer pages share: framed cards, a spinner,
// content pinned to the right edge, and the page's tap rule.
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <optional>
#include <string_view>

#include "i18n/tr.hpp"
#include "theme/palette.hpp"
#include "theme/widgets.hpp"

namespace vtl {

struct CardLook {
  Colour fill;
  Colour border;
  float border_width = 1.0f;
  float radius = 0.0f;
  ImVec4 margin{18, 18, 18, 18};  // left, top, right, bottom
};

// The page's plain card: card fill, 1 px line border, the palette's radius
// (0..40), inner margin 18.
CardLook plain_card(const Palette& p);

// Draws `body` inside a card as wide as the available space; the body gets
// the inner width. Returns the card's rectangle.
ImRect card_frame(const CardLook& look, const std::function<void(float inner_width)>& body);

// A tap: the toolkit's click, or the pointer over the control in a frame in
// which a primary click is released (a touch whose press began elsewhere).
bool was_tapped(const Response& r);

// The kit's themed and accent-filled buttons with that tap rule.
bool plain_button(std::string_view text, const Palette& p);
bool primary_button(std::string_view text, const Palette& p);

// Where the labelled controls of these pages were drawn in the latest
// frame, so that a scripted run can tap them as a finger would.
void note_control(std::string_view label, const ImRect& rect);
std::optional<ImRect> control_rect(std::string_view label);

// Places `body` so that it ends at `right` (screen x), on the current line;
// its width is measured each frame and used the next.
void right_aligned(const char* id, float right, const std::function<void()>& body);

// A turning arc of the given diameter in the accent colour.
void spinner(Colour colour, float size);

// "Русский", "English", "Українська" or "Custom".
const char* language_name(UiLang lang);

}  // namespace vtl
