#pragma once
// The page kit's plain and filled buttons and its labelled switch under a
// role of their own: tapped as the kit taps, noted under their text for a
// scripted hand.
#include <string_view>

#include "pages/page_kit.hpp"
#include "theme/palette.hpp"
#include "theme/widgets.hpp"

namespace vtl {

bool ha_button(Role role, std::string_view text, const Palette& p);
bool ha_primary_button(Role role, std::string_view text, const Palette& p);
bool ha_switch_item(Role role, FlowRow& row, const Palette& p, bool& value, std::string_view label, float trailing,
                    float size = 12.5f);

}  // namespace vtl
