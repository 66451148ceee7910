#pragma once
// The pieces the card bodies are made of: labels on the row, a row's
// slider width, the icon buttons and the pill, the state text, and how a
// control queues its call and marks where it stands for a scripted hand.
#include <string>
#include <string_view>

#include "ha/cards/card.hpp"
#include "ha/cards/card_calls.hpp"
#include "theme/widgets.hpp"
#include "theme/widgets_internal.hpp"

namespace vtl::ha_card {

// Glyphs of the icon font the bodies share.
inline constexpr const char* kPower = "\xef\xa3\x87";     // U+F8C7
inline constexpr const char* kOpen = "\xee\x97\x98";      // U+E5D8
inline constexpr const char* kClose = "\xee\x97\x9b";     // U+E5DB
inline constexpr const char* kStop = "\xee\x81\x87";      // U+E047

void same_line(float gap = -1.0f);
void label_at(std::string text, float size, Colour c);
// The label centred on the previous item of the row.
void row_label(std::string text, float size, Colour c);
// A row's slider: the wanted width, cut so that the slider and the label
// `after` it on the row end inside the card.
float slider_width(float wanted, std::string_view after = {}, float after_size = 12.0f);

void queue(const HaCardContext& c, HaControl control, const HaControlInput& in = {});
// Marks the last item, or the slider drawn last, as "{entity_id} {what}".
void note_last(const HaCardContext& c, std::string_view what);
void note_slider(const HaCardContext& c, std::string_view what, const SliderOutcome& slider);

// A card's round icon button under its role on the entity.
bool icon(const HaCardContext& c, const char* role, const char* glyph, bool lit, const char* ru, const char* en);
// The pill-shaped on/off button: "turn off" while on, "turn on" while off.
Response power_pill(Role role, const Palette& p, bool on, UiLang lang, float width);
// The state text after the row's controls.
void state_text(const HaCardContext& c);

}  // namespace vtl::ha_card
