/*
 * Shows the clock face in two places, as a preview above the settings card and over a full-screen
 * rectangle, both painted from the stored settings. The page paints first and lets the card edit a
 * copy afterwards, so a change of the face appears on the next frame. Both paths end by requesting
 * a repaint, which keeps the time moving without input.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "clock/clock_page.hpp"

#include <algorithm>

#include "app/config_save.hpp"
#include "app/deck_app.hpp"
#include "app/top_bar.hpp"
#include "app/window.hpp"
#include "clock/clock_face.hpp"
#include "clock/clock_settings.hpp"
#include "pages/page_kit.hpp"
#include "theme/style.hpp"
#include "theme/widgets_internal.hpp"

namespace vtl {

// 1000 px of width on an 800 px screen give 1000 × 500. With 200 px of width, the width becomes
// 280 and its half, 140, is raised to 220.
ImVec2 clock_preview_size(float available_width, float screen_height) {
  const float w = std::max(available_width, 280.0f);
  const float h = std::max(std::min(w * 0.5f, std::max(screen_height - 150.0f, 240.0f)), 220.0f);
  return ImVec2(w, h);
}

// Motion needs the switch, a kind other than "off" and a style other than "minimal". Otherwise a
// quarter second keeps the seconds from lagging visibly.
int clock_repaint_ms(const ClockCfg& clock) {
  if (clock.animate && clock.anim != "off" && clock.style != "minimal") return 40;
  return clock.seconds ? 250 : 1000;
}

void schedule_clock_repaint(const ClockCfg& clock) { request_repaint_after(clock_repaint_ms(clock)); }

void clock_page(DeckApp& app, const Palette& p, Instant now) {
  const ClockCfg preview = app.config.clock;
  const UiLang lang = app.lang;
  const ImVec2 size = clock_preview_size(ImGui::GetContentRegionAvail().x, ImGui::GetIO().DisplaySize.y);
  const Response area = kit::allocate(size, kit::Sense::Hover, ImGuiID{0});
  const ImRect r = area.rect;
  note_control("##clock-preview", r);
  draw_clock_face(ImGui::GetWindowDrawList(), r, app, p, preview,
                  clock_face_inputs(app, lang, static_cast<float>(ImGui::GetTime())));

  kit::ButtonLook full;
  full.text = glyph_text(glyph_utf8(0xE5D0), p.strong, 20.0f);
  full.fill = p.bg2;
  full.outline = p.line;
  full.place = ImRect(ImVec2(r.Max.x - 42, r.Min.y + 8), ImVec2(r.Max.x - 8, r.Min.y + 42));
  full.tooltip = tr(lang, "на весь экран", "full screen");
  const Response b = kit::framed_button(Role("preview full screen"), full);
  note_control("##clock-fullscreen", b.rect);
  if (b.tapped) app.nav.fullscreen_clock = true;

  ImGui::Dummy(ImVec2(0, 10));
  ClockCfg working = app.config.clock;
  const ClockCfg before = working;
  // The card edits VizCfg in place, so this copy is what reveals a change afterwards.
  const VizCfg viz_before = app.config.viz;
  card_frame(plain_card(p), [&](float) { clock_settings_page(app, p, working, now); });
  if (app.config.viz != viz_before) mark_save_due(app, now);
  if (working != before) {
    app.config.clock = working;
    mark_save_due(app, now);
  }
  schedule_clock_repaint(preview);
}

void draw_fullscreen_clock(DeckApp& app, const Palette& p, const ImRect& rect) {
  const ClockCfg clock = app.config.clock;
  draw_clock_face(ImGui::GetWindowDrawList(), rect, app, p, clock,
                  clock_face_inputs(app, app.lang, static_cast<float>(ImGui::GetTime())));
  schedule_clock_repaint(clock);
}

}  // namespace vtl
