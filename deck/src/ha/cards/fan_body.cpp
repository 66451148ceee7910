// A fan's row: the power button and its speed slider.
#include <algorithm>
#include <cmath>

#include "ha/cards/bodies.hpp"
#include "ha/cards/card_parts.hpp"
#include "ha/cards/card_values.hpp"

namespace vtl::ha_card {

void fan_body(const HaCardContext& c) {
  if (icon(c, "power", kPower, c.active, "вкл/выкл", "on/off")) queue(c, HaControl::Power);
  same_line();
  // In a card 400 wide the slider asks for 270; in one 200 wide, for 90 rather than 70.
  float v = float(ha_fan_start(c.entity, c.active));
  const SliderOutcome s =
      float_slider(Role("speed"), c.p, v, slider_width(std::max(c.width - 130, 90.0f), "100%"), 34, 0, 100, 1);
  note_slider(c, "speed", s);
  // Dragging down to 0 goes out as a FanSpeed of 0, not as a Power call.
  if (s.committed) queue(c, HaControl::FanSpeed, {.value = std::round(v)});
  row_label(std::to_string(std::lround(v)) + "%", 12, c.p.faint);
}

}  // namespace vtl::ha_card
