#pragma once
// The rows of the clock card that choose the face and what it shows. Each
// writes into the fields it is handed (the page's working copy); none
// saves.
#include <string>
#include <string_view>
#include <vector>

#include "addons/addons.hpp"
#include "config/deck_config.hpp"
#include "i18n/tr.hpp"
#include "theme/palette.hpp"
#include "theme/widgets.hpp"

namespace vtl {

// An enabled addon's clock face as the face row offers it.
struct AddonClockChoice {
  std::string id;     // the addon's
  std::string label;  // the name, or the id when the name is empty
  ClockCfg clock;
};
// The enabled addons (ids compared byte for byte) that bring a readable
// clock, in listing order.
std::vector<AddonClockChoice> addon_clock_choices(const std::vector<InstalledAddon>& installed,
                                                  const std::vector<std::string>& enabled);
// What a tap on an addon face stores: the whole record, the icon resolved to
// its glyph (or emptied).
ClockCfg take_addon_clock(const ClockCfg& addon_clock);

// The outlined option look of face chips and icon buttons.
Response option_chip(Role role, const Palette& p, const StyledText& text, bool selected, ImVec2 min,
                     std::string_view tooltip = {});

void clock_header_row(UiLang lang, const Palette& p, bool& clock_fullscreen);
void clock_face_choice(UiLang lang, const Palette& p, ClockCfg& clock, const std::vector<std::string>& enabled_addons);
void clock_toggles_row(UiLang lang, const Palette& p, ClockCfg& clock);
void clock_items_row(UiLang lang, const Palette& p, ClockCfg& clock, bool& viz_clock);
void clock_media_toggles(UiLang lang, const Palette& p, ClockCfg& clock);
void clock_font_position_row(UiLang lang, const Palette& p, std::string& position, std::string& font);
void clock_animation_row(UiLang lang, const Palette& p, std::string& anim);
void clock_caption_row(UiLang lang, const Palette& p, ClockCfg& clock);
void clock_icon_row(UiLang lang, const Palette& p, std::string& icon);

// A selectable label of the toolkit in `colour`; true when tapped.
bool option_label(std::string_view text, bool selected, float size, Colour colour);
// A selectable label bound to a text: shown selected when equal, stores
// `value` when tapped.
void text_option(std::string& bound, const std::string& value, std::string_view label, float size, Colour colour);

}  // namespace vtl
