// A cover's row: the one button, or open, stop and close; then its
// position slider or its state.
#include <imgui.h>

#include <cmath>

#include "ha/cards/bodies.hpp"
#include "ha/cards/card_parts.hpp"
#include "ha/cards/card_values.hpp"
#include "ha/cover_step.hpp"
#include "ha/entity.hpp"
#include "pages/page_kit.hpp"

namespace vtl::ha_card {

// The one button queues CoverStep whatever its label says; the label is worked out anew on each
// draw from the state, the step memory and c.now. The three buttons queue their own fixed calls
// instead.
void cover_body(const HaCardContext& c) {
  if (c.cover_one_button) {
    const CoverLabel label = ha_cover_step_label(c.entity, CoverStepMemory::process().snapshot(), c.now);
    kit::ButtonLook look;
    look.text = sized_text(tr(c.lang, label.ru, label.en), 14.5f, c.p.ink);
    look.fill = c.p.well;
    look.outline = c.p.line;
    look.min = {104, 34};
    look.tooltip = tr(c.lang, "одна кнопка: открыть, стоп во время движения, закрыть",
                      "one button: open, stop while moving, close");
    if (kit::framed_button(Role("step"), look).tapped) queue(c, HaControl::CoverStep);
    note_last(c, "step");
  } else {
    if (icon(c, "open", kOpen, false, "открыть", "open")) queue(c, HaControl::CoverOpen);
    same_line();
    if (icon(c, "stop", kStop, false, "стоп", "stop")) queue(c, HaControl::CoverStop);
    same_line();
    if (icon(c, "close", kClose, false, "закрыть", "close")) queue(c, HaControl::CoverClose);
  }
  if (const auto pos = ha_cover_position(c.entity)) {
    same_line();
    float v = float(*pos);
    // A card 400 wide asks for max(400 - 220, 90) - 60 = 120. One 250 wide asks for 30, which
    // slider_width raises to 40.
    const SliderOutcome s = float_slider(Role("position"), c.p, v,
                                         slider_width(std::max(c.width - 220, 90.0f) - 60, "100%", 11), 30, 0, 100, 1);
    note_slider(c, "position", s);
    // The call waits for the commit, so a drag does not queue one per frame. The value is rounded
    // the same way as the label beside it.
    if (s.committed) queue(c, HaControl::CoverPosition, {.value = std::round(v)});
    row_label(std::to_string(std::lround(v)) + "%", 11, c.p.faint);
  } else {
    state_text(c);
  }
}

}  // namespace vtl::ha_card
