#include "viz_stage/stage_settings.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "app/deck_app.hpp"
#include "app/toast.hpp"
#include "pages/look.hpp"
#include "theme/style.hpp"
#include "theme/widgets.hpp"
#include "theme/widgets_internal.hpp"
#include "util/text.hpp"

namespace vtl {

void reset_stage_settings(VizCfg& viz) {
  const VizCfg d;
  viz.stage_scale = d.stage_scale;
  viz.stage_place = d.stage_place;
  viz.stage_offset_x = d.stage_offset_x;
  viz.stage_offset_y = d.stage_offset_y;
  viz.stage_bg = d.stage_bg;
  viz.stage_grid = d.stage_grid;
}

void viz_stage_settings_page(DeckApp& app, const Palette& p, std::chrono::steady_clock::time_point now) {
  const VizCfg& viz = app.config.viz;
  section_card(p, [&] {
    styled_label(caption_text(tr(app.lang, "полотно", "canvas"), p.faint));
    // The canvas in the deck's 16:10, with the stage's background and grid.
    const float w = std::min(ImGui::GetContentRegionAvail().x, 320.0f);
    const ImRect r = kit::reserve(ImVec2(w, w * 10.0f / 16.0f));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const bool theme_bg = trim(viz.stage_bg) == "theme";
    kit::fill_rect(dl, r, theme_bg ? p.bg : parse_css_colour(viz.stage_bg).value_or(p.bg), 0);
    if (viz.stage_grid)
      for (float x = r.Min.x + 16.0f; x < r.Max.x; x += 16.0f)
        dl->AddLine(ImVec2(x, r.Min.y), ImVec2(x, r.Max.y), im_colour(p.line));
    kit::outline_inside(dl, r, p.line_strong, 1.0f, 0);
    if (themed_button(tr(app.lang, "сбросить", "reset"), p).tapped) {
      reset_stage_settings(app.config.viz);
      mark_save_due(app, now);
    }
    ImGui::SameLine();
    if (filled_button(tr(app.lang, "применить", "apply"), p.accent, p.radius).tapped) mark_save_due(app, now);
  });
}

}  // namespace vtl
