/*
 * Paints one strip: the current levels are chosen from the sources in DeckApp, plan_visualizer
 * turns them into shapes, and those go to a draw list under a clip. Both paint_visualizer forms
 * share this path, and so does the settings preview, which therefore moves with the same sound as
 * a live strip.
 */
#include "viz/viz_painter.hpp"

#include "app/deck_app.hpp"
#include "theme/style.hpp"
#include "theme/widgets_internal.hpp"
#include "viz/viz_model.hpp"

namespace vtl {

Bands select_spectrum_bands(const DeckApp& app, Instant now, double time) {
  const VizCfg& viz = app.config.viz;
  BandSources s;
  s.now = now;
  s.time = time;
  s.fps = viz.fps;
  // The span points into app.spectrum without copying, so those bands must stay unchanged until
  // choose_bands returns.
  if (app.spectrum.bands) {
    s.pc = std::span<const float>(*app.spectrum.bands);
    s.pc_at = app.spectrum.bands_at;
  }
  // Read every frame, also when the computer's frame wins.
  if (app.local_spectrum)
    if (auto local = read_local_spectrum(*app.local_spectrum)) {
      s.local = local->bands;
      s.local_at = local->at;
    }
  if (viz.media && app.media.media) {
    const MediaState& m = *app.media.media;
    s.media = MediaNow{m.available, m.status, m.title, m.artist, m.volume, m.muted};
  }
  return choose_bands(s);
}

void paint_visualizer(const DeckApp& app, Colour baseline, Colour fallback, const ImRect& r) {
  paint_visualizer(ImGui::GetWindowDrawList(), app, baseline, fallback, r);
}

void paint_visualizer(ImDrawList* dl, const DeckApp& app, Colour baseline, Colour fallback, const ImRect& r) {
  const VizCfg& viz = app.config.viz;
  // The size limits match plan_visualizer's; testing them here also avoids reading the sources for
  // a strip that would paint nothing.
  if (!viz.enabled || !(r.GetWidth() >= 8.0f) || !(r.GetHeight() >= 4.0f)) return;
  const Bands levels = select_spectrum_bands(app, app.last_frame_at, ImGui::GetTime());
  const VizPlan plan = plan_visualizer(viz, levels, {r.Min.x, r.Min.y, r.Max.x, r.Max.y});
  const StripColours c = strip_colours(viz, fallback);
  auto colour = [&](Ink ink) { return im_colour(ink == Ink::Main ? c.main : ink == Ink::Dim ? c.dim : baseline); };
  // The last argument intersects this box with the clip already in force, so a strip in a scrolled
  // window is still cut at the window's edge.
  dl->PushClipRect(r.Min, r.Max, true);
  for (const VizRect& b : plan.rects) dl->AddRectFilled({b.box.x0, b.box.y0}, {b.box.x1, b.box.y1}, colour(b.ink));
  for (const VizSegment& s : plan.spokes) dl->AddLine({s.x0, s.y0}, {s.x1, s.y1}, colour(s.ink), s.width);
  if (!plan.wave.empty()) {
    // Large enough because the plan holds at most one point per bar, and bar_values limits the
    // bars to kBandCount.
    ImVec2 pts[kBandCount];
    for (std::size_t i = 0; i < plan.wave.size(); ++i) pts[i] = {plan.wave[i][0], plan.wave[i][1]};
    dl->AddPolyline(pts, static_cast<int>(plan.wave.size()), im_colour(c.main), ImDrawFlags_None, 1.0f);
  }
  if (plan.centre) dl->AddCircleFilled({plan.centre->x, plan.centre->y}, plan.centre->r, im_colour(c.main));
  dl->PopClipRect();
}

Response viz_preview_box(const DeckApp& app, Colour line, Colour accent) {
  const PreviewSize s = preview_size(app.config.viz, ImGui::GetContentRegionAvail().x);
  Response area = kit::allocate(ImVec2(s.area_w, s.area_h), kit::Sense::Hover, ImGuiID{0});
  kit::outline_inside(ImGui::GetWindowDrawList(), area.rect, line, 1.0f, 0);
  const ImVec2 c = area.rect.GetCenter();
  // The strip is centred in the larger area; with the visualizer off, the empty frame remains.
  paint_visualizer(app, line, accent, ImRect(c.x - s.w / 2, c.y - s.h / 2, c.x + s.w / 2, c.y + s.h / 2));
  return area;
}

}  // namespace vtl
