// Scenes, scripts, buttons and automations: one "run" button.
#include <algorithm>

#include "ha/cards/bodies.hpp"
#include "ha/cards/card_parts.hpp"
#include "pages/page_kit.hpp"

namespace vtl::ha_card {

void run_body(const HaCardContext& c) {
  kit::ButtonLook look;
  look.text = sized_text(tr(c.lang, "запустить", "run"), 14, c.state_colour);
  look.fill = at_strength(c.state_colour, 0.12f);
  look.outline = at_strength(c.state_colour, 0.40f);
  // The width follows the card only between 120 and 180: a card 90 wide still gets a button of
  // 120, one 400 wide gets 180.
  look.min = {std::clamp(c.width, 120.0f, 180.0f), 38};
  if (kit::framed_button(Role("run"), look).tapped) queue(c, HaControl::Run);
}

}  // namespace vtl::ha_card
