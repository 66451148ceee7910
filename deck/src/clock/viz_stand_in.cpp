/*
 * Draws a one-pixel line along the bottom edge of the given box, for styles other than "circular".
 */
#include "clock/viz_stand_in.hpp"

#include "app/deck_app.hpp"
#include "theme/style.hpp"

namespace vtl {

void paint_visualizer(ImDrawList* dl, const DeckApp& app, Colour baseline, Colour, const ImRect& rect) {
  const VizCfg& viz = app.config.viz;
  // Written as negated comparisons so that a NaN size is turned away too.
  if (!viz.enabled || !(rect.GetWidth() >= 8.0f) || !(rect.GetHeight() >= 4.0f)) return;
  if (viz.style == "circular") return;
  dl->PushClipRect(rect.Min, rect.Max, true);
  dl->AddRectFilled(ImVec2(rect.Min.x, rect.Max.y - 1.0f), rect.Max, im_colour(baseline));
  dl->PopClipRect();
}

}  // namespace vtl
