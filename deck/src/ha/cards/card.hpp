#pragma once
// One Home Assistant tile: its header row and the body its domain's row
// names (HaDomain::section). Cards never call Home Assistant; they push
// onto the frame's requests.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/records.hpp"
#include "config/deck_config.hpp"
#include "ha/pending.hpp"
#include "ha/tiles/tile_edits.hpp"
#include "i18n/tr.hpp"
#include "theme/palette.hpp"
#include "theme/widgets.hpp"

namespace vtl {

struct HaCardContext {
  const HaEntity& entity;
  std::string_view key;  // the tile's key on the page: its entity id, counted when repeated
  float width;  // of the card's content
  Colour state_colour;
  bool active;
  const Palette& p;
  UiLang lang;
  const std::vector<std::string>& favorites;
  std::optional<std::size_t> category_tab;  // the category the view shows
  const std::vector<HaCategory>& categories;
  std::vector<Rgb>& light_colors;
  bool cover_one_button;
  HaTileRequests& out;
  HaInstant now;
};

void draw_ha_card_header(const HaCardContext& c);
// Header, 6 px, then the domain's controls.
void draw_ha_entity_card(const HaCardContext& c);

// The wide on/off button; true when tapped.
bool ha_on_off_button(Role role, const Palette& p, bool on, UiLang lang, float width);

}  // namespace vtl
