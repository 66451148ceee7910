/*
 * Puts together the chrome of one frame in two calls that share a ChromeFrame: draw_chrome_body
 * draws the stage, the full screen view or the usual bars and page, and draw_chrome_overlays then
 * adds the keyboard, pointer marker and control centre. A tap on the stage is only noted in
 * StageResult while drawing; whether it closes the stage is decided after the control centre has
 * run. Parts that need another frame give a delay, and the soonest one ends up in next_ms.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "app/stage.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "app/control_centre.hpp"
#include "app/deck_app.hpp"
#include "app/field_follow.hpp"
#include "app/nav_bar.hpp"
#include "app/osk.hpp"
#include "app/top_bar.hpp"
#include "app/transition.hpp"
#include "clock/clock_page.hpp"
#include "screen/screen_page.hpp"
#include "theme/palette.hpp"
#include "theme/style.hpp"
#include "theme/tap.hpp"
#include "theme/widgets.hpp"
#include "viz_stage/viz_stage.hpp"

namespace vtl {

int stage_repaint_ms(bool visualizer, unsigned viz_fps, const ClockCfg& face) {
  // The clamp also keeps the divisor from being zero: 0 fps counts as 10 and gives 100 ms, while
  // 60 or more gives 16 ms, the division dropping the fraction.
  if (visualizer) return 1000 / static_cast<int>(std::clamp(viz_fps, 10u, 60u));
  return clock_repaint_ms(face);
}

bool stage_should_exit(bool click_released, bool escape_pressed, bool button_tapped, bool cc_took_tap, bool cc_open) {
  // The vetoes hold for Escape as well as for a tap: an Escape in the same frame as a button tap
  // leaves the stage open.
  return (click_released || escape_pressed) && !button_tapped && !cc_took_tap && !cc_open;
}

std::optional<StageResult> draw_fullscreen_stage(DeckApp& app, TimePoint now) {
  // With both flags set the visualizer is the one drawn; stage_exit_test keeps the same
  // precedence.
  const bool viz = app.nav.fullscreen_visualizer;
  if (!viz && !app.nav.fullscreen_clock) return std::nullopt;
  const Palette p = palette_for_mode(app.dark);
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->Pos);
  ImGui::SetNextWindowSize(vp->Size);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, im_colour_vec(p.bg));
  // Each stage has its own window name, so ImGui keeps separate state for them.
  // NoBringToFrontOnFocus stops a tap on the stage from raising it over other windows.
  ImGui::Begin(viz ? "##deck-stage-viz" : "##deck-stage-clock", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  const ImRect r(vp->Pos, vp->Pos + vp->Size);
  if (viz)
    draw_fullscreen_visualizer(app, p, r);
  else
    draw_fullscreen_clock(app, p, r);
  StageResult result;
  const OverlayPlacement place{r.Min.y + 16, 40, p.bg2, p.strong, p.line, p.accent};
  const Response notes = overlay_glyph_button(Role("notifications"), place, glyph_utf8(0xE7F5),
                                              app.notes.unread_count > 0, tr(app.lang, "уведомления", "notifications"),
                                              r.Max.x - 60);
  if (notes.tapped) {
    result.button_tapped = true;
    result.action = StageAction::Notifications;
  }
  const Response centre = overlay_glyph_button(Role("control centre"), place, glyph_utf8(0xE429), app.cc.open,
                                               tr(app.lang, "центр управления", "control centre"), r.Max.x - 120);
  // The result carries a single action, so if both buttons reported a tap in one frame, this later
  // one would replace Notifications.
  if (centre.tapped) {
    result.button_tapped = true;
    result.action = StageAction::ToggleControlCentre;
  }
  // The stage is an area, no control: a tap no control took, lifted over it.
  result.stage_tapped = tapped_here(r, 0);
  StyledText hint = sized_text(tr(app.lang, "нажмите или esc, чтобы выйти", "tap or press esc to exit"), 11.5f,
                               Colour{90, 90, 90, 90});
  hint.family = FontFamily::Monospace;
  draw_styled_text_at(ImGui::GetWindowDrawList(), hint, ImVec2((r.Min.x + r.Max.x) / 2, r.Max.y - 16),
                      ImVec2(0.5f, 0.5f));
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);

  // Acted on only after End and the style pops, so a change of page or control centre does not
  // happen inside the stage's window.
  if (result.action == StageAction::Notifications) open_page(app, Page::Notifications, now);
  if (result.action == StageAction::ToggleControlCentre) set_control_centre_open(app, !app.cc.open, now);
  return result;
}

void stage_exit_test(DeckApp& app, const StageResult& result, bool escape_pressed) {
  // A tap on the stage itself: a drag across it, or a press a button or the
  // control centre took, is none.
  const bool click = result.stage_tapped;
  // The centre as the back action left it: an Escape that closed it without
  // a slide goes on to close the stage.
  if (!stage_should_exit(click, escape_pressed, result.button_tapped, app.cc.took_tap, app.cc.open))
    return;
  // Only one flag is cleared per exit. If both were set, the visualizer closes first and the clock
  // stage shows in the next frame.
  if (app.nav.fullscreen_visualizer)
    app.nav.fullscreen_visualizer = false;
  else
    app.nav.fullscreen_clock = false;
}

namespace {

// The controller's pointer: full for 1.8 s after it last moved, fading out
// until 3 s.
std::optional<int> draw_pointer_marker(const DeckApp& app, TimePoint now) {
  const InputHookState& s = app.hook;
  if (!s.pointer_shown || app.link.pad_live || app.binds.capture_mode) return std::nullopt;
  // An activity time later than `now` counts as age zero, so the marker is drawn at full strength.
  const double t = now < s.pointer_active_at ? 0.0 : std::chrono::duration<double>(now - s.pointer_active_at).count();
  if (t > 3.0) return std::nullopt;
  // At 2.4 s, for example, 0.6 of the 1.2 s fade has passed and a is 0.5, which makes the dark
  // square's alpha 75.
  const float a = std::clamp(1.0f - static_cast<float>(std::max(t - 1.8, 0.0) / 1.2), 0.0f, 1.0f);
  const Palette p = palette_for_mode(app.dark);
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  const ImVec2 c = s.pointer_pos;
  dl->AddRectFilled(c - ImVec2(10, 10), c + ImVec2(10, 10),
                    im_colour(Colour{0, 0, 0, static_cast<std::uint8_t>(150.0f * a)}));
  // The accent outline does not fade below 0.35, so it stays visible until the marker disappears
  // after 3 s.
  dl->AddRect(c - ImVec2(9, 9), c + ImVec2(9, 9), im_colour(at_strength(p.accent, std::max(a, 0.35f))), 0, 0, 2.0f);
  const ImU32 white = im_colour(at_strength(kWhite, a));
  dl->AddLine(c - ImVec2(5, 0), c + ImVec2(5, 0), white, 1.5f);
  dl->AddLine(c - ImVec2(0, 5), c + ImVec2(0, 5), white, 1.5f);
  // Frames are asked for here only during the fade, about 25 a second; at full strength the marker
  // looks the same from frame to frame.
  if (a < 1.0f) return 40;
  return std::nullopt;
}

// Keeps the shorter of two delays, where an empty one means no wish: 100 joined with 40 gives 40,
// and an empty `other` changes nothing.
void want_within(std::optional<int>& ms, std::optional<int> other) {
  if (other && (!ms || *other < *ms)) ms = other;
}

}  // namespace

ChromeFrame draw_chrome_body(DeckApp& app, TimePoint now) {
  ChromeFrame frame;
  // Cleared before the frame's parts run, because the exit test reads it at the end; a value left
  // from an earlier frame would keep the stage from closing.
  app.cc.took_tap = false;
  on_text_focus(app.keyboard, ImGui::GetIO().WantTextInput, [] { return open_steam_keyboard(); });
  frame.stage = draw_fullscreen_stage(app, now);
  if (frame.stage) {
    // The stage covers the window, so the bars and page beneath it are not drawn at all.
    want_within(frame.next_ms, stage_repaint_ms(app.nav.fullscreen_visualizer, app.config.viz.fps, app.config.clock));
    return frame;
  }
  if (app.share.screen_full_view) {
    draw_screen_window(app, palette_for_mode(app.dark));
    return frame;
  }
  draw_top_bar_panel(app, now);
  draw_page_area_panel(app, now);
  draw_pager_arrows(app, now);
  draw_nav_bar_area(app, now);
  return frame;
}

void draw_chrome_overlays(DeckApp& app, ChromeFrame& frame, TimePoint now, bool escape_pressed) {
  follow_text_field(app.keyboard, app.nav.page_serial, [] { return open_steam_keyboard(); });
  draw_keyboard(app.keyboard, palette_for_mode(app.dark), app.lang);
  want_within(frame.next_ms, draw_pointer_marker(app, now));
  want_within(frame.next_ms, run_control_centre(app, now));
  // Must follow run_control_centre, since the test reads whether the centre is open and whether it
  // took the tap.
  if (frame.stage) stage_exit_test(app, *frame.stage, escape_pressed);
  // Taken last so that requests raised while drawing the parts above still count; 0 undercuts any
  // longer delay already in next_ms.
  if (take_repaint_request()) want_within(frame.next_ms, 0);
}

}  // namespace vtl
