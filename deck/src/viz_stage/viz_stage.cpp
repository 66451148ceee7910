/*
 * Draws the visualizer's stage, both inside its page and across a given full-screen rectangle.
 * draw_viz_stage reads the config, gets the geometry and colours from the stage model, and paints
 * background, grid, outline and strip in that order. visualizer_page reserves the area, draws the
 * stage, lays a button over it and puts the settings card below. Since the card runs last, an edit
 * to the canvas shows on the stage in the next frame.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "viz_stage/viz_stage.hpp"

#include <algorithm>

#include "app/deck_app.hpp"
#include "app/top_bar.hpp"
#include "pages/page_kit.hpp"
#include "theme/style.hpp"
#include "theme/widgets_internal.hpp"
#include "util/text.hpp"
#include "viz/viz_painter.hpp"
#include "viz_stage/stage_model.hpp"
#include "viz_stage/stage_settings.hpp"

namespace vtl {

void draw_viz_stage(const ImRect& area, const DeckApp& app, const Palette& p) {
  const VizCfg& viz = app.config.viz;
  // An empty or unreadable colour falls back to the theme's accent. This colour also tints the
  // grid and the "accent" background.
  const Colour strip = parse_css_colour(trim(viz.color)).value_or(p.accent);
  const VizBox c = stage_canvas(viz, {area.Min.x, area.Min.y, area.Max.x, area.Max.y});
  const ImRect canvas(c.x0, c.y0, c.x1, c.y1);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // Limits drawing to the area and to the clip already in force; it needs the matching PopClipRect
  // at the end.
  dl->PushClipRect(area.Min, area.Max, true);
  kit::fill_rect(dl, canvas, stage_background(viz.stage_bg, p.bg, strip), 0);
  if (const auto grid = stage_grid(viz, app.config.style, c.h(), strip)) {
    const ImU32 col = im_colour(grid->colour);
    // Lines start one step in, so none lies on the left edge: a canvas from 0 to 200 with step 40
    // gets lines at 40, 80, 120 and 160. The loop ends because stage_grid keeps the step at 16 or
    // more.
    for (float x = c.x0 + grid->step; x < c.x1; x += grid->step) dl->AddRectFilled({x, c.y0}, {x + 1, c.y1}, col);
    for (float y = c.y0 + grid->step; y < c.y1; y += grid->step) dl->AddRectFilled({c.x0, y}, {c.x1, y + 1}, col);
  }
  // Drawn after the grid, so the line ends do not cover the border.
  kit::outline_inside(dl, canvas, p.line_strong, 1.0f, 0);
  if (viz.enabled) {
    const float m = stage_margin(c);
    // The margin is taken off all four sides: a 400 × 200 canvas has a margin of 6, which leaves
    // 388 × 188 for the strip.
    paint_visualizer(app, p.line, p.accent, ImRect(canvas.Min + ImVec2(m, m), canvas.Max - ImVec2(m, m)));
  } else {
    draw_styled_text_at(dl,
                        sized_text(tr(app.lang, "визуализатор выключен — включите его ниже",
                                      "the visualizer is off — turn it on below"),
                                   13.0f, p.faint),
                        canvas.GetCenter(), ImVec2(0.5f, 0.5f));
  }
  dl->PopClipRect();
}

void visualizer_page(DeckApp& app, const Palette& p, Instant now) {
  const StageArea size = stage_area_size(ImGui::GetContentRegionAvail().x, ImGui::GetMainViewport()->Size.y);
  const ImRect area = kit::reserve(ImVec2(size.w, size.h));
  draw_viz_stage(area, app, p);
  // The full-screen button over the area's bottom-left corner.
  const ImVec2 back = ImGui::GetCursorScreenPos();
  // A 34 × 34 px square, 8 px in from the area's left and bottom edges.
  const ImRect button(area.Min.x + 8, area.Max.y - 42, area.Min.x + 42, area.Max.y - 8);
  const Response r = kit::interact(button, Role("full screen").id(), kit::Sense::Click);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  kit::fill_rect(dl, button, p.bg2, 0);
  kit::outline_inside(dl, button, p.line, 1.0f, 0);
  draw_styled_text_at(dl, glyph_text(glyph_utf8(0xE5D0), p.strong, 20), button.GetCenter(), ImVec2(0.5f, 0.5f));
  note_control("viz-full-screen", button);
  if (r.hovered) ImGui::SetTooltip("%s", tr(app.lang, "на весь экран", "full screen"));
  if (r.tapped) app.nav.fullscreen_visualizer = true;
  // The button lies over space that is already reserved, so the cursor returns to below the area
  // and the card follows there.
  ImGui::SetCursorScreenPos(back);
  ImGui::Dummy(ImVec2(1, 10));
  viz_stage_settings_page(app, p, now);
}

// Uses the given rectangle as the area, so the canvas scale, place and offsets apply here as they
// do on the page.
void draw_fullscreen_visualizer(const DeckApp& app, const Palette& p, const ImRect& r) { draw_viz_stage(r, app, p); }

}  // namespace vtl
