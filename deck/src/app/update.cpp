#include "app/update.hpp"
#include "sys/updates.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "app/deck_app.hpp"
#include "app/frame_pace.hpp"
#include "app/stage.hpp"
#include "app/tick.hpp"
#include "app/window.hpp"
#include "audio/audio.hpp"
#include "audio/deck_sound_share.hpp"
#include "notifications/notifications.hpp"
#include "screen/screen.hpp"
#include "timers/timers.hpp"
#include "viz/viz.hpp"
#include "theme/toolkit_window.hpp"
#include "theme/palette.hpp"
#include "theme/style.hpp"
#include "theme/widgets.hpp"
#include "theme/widgets_internal.hpp"

namespace vtl {

using namespace std::chrono_literals;

bool release_check_due(FrameInstant checked_at, FrameInstant now) { return more_than(checked_at, now, 21600s); }


ToastLook toast_look(const Palette& p, ToastKind kind) {
  const Colour c = kind == ToastKind::Info ? p.good : p.bad;
  return ToastLook{c, at_strength(c, 0.7f)};
}

int next_frame_delay_ms(const DeadlineInputs& in) {
  int ms;
  if (in.screen_stream) {
    ms = 24;
  } else {
    const bool idle_desktop = !in.pad_live && !in.capture_mode && !in.handheld && !in.hidraw_active &&
                              !in.deck_input_recent;
    ms = idle_desktop ? 350 : 33;
  }
  if (in.deck_wanted && in.mirror_deck) {
    const int f = static_cast<int>(std::clamp(in.mirror_fps, 1u, 60u));
    ms = std::min(ms, 1000 / f);
  }
  // A strip at zero stands still: an idle page stays idle.
  if (in.viz_enabled && in.viz_visible && in.viz_moving) ms = std::min(ms, 1000 / static_cast<int>(std::clamp(in.viz_fps, 10u, 60u)));
  if (in.timer_running) ms = std::min(ms, 100);
  return ms;
}

DeadlineInputs deadline_inputs(const DeckApp& app, FrameInstant now) {
  DeadlineInputs in;
  in.screen_stream = app.share.screen_stream.has_value();
  in.pad_live = app.link.pad_live;
  in.capture_mode = app.binds.capture_mode;
  in.handheld = is_handheld();
  in.hidraw_active = app.input.hidraw_active;
  // A clock that went back counts as recent input: the faster pace is safe.
  in.deck_input_recent = !at_least(app.input.last_deck_input_at, now, 2s);
  in.deck_wanted = app.share.deck_wanted;
  in.mirror_deck = app.config.mirror_deck;
  in.mirror_fps = app.config.mirror_fps;
  in.viz_enabled = app.config.viz.enabled;
  in.viz_visible = viz_strip_visible(app);
  in.viz_moving = in.viz_enabled && in.viz_visible && viz_strip_moving(app, now);
  in.viz_fps = app.config.viz.fps;
  in.timer_running = any_timer_running(app.timers);
  return in;
}

namespace {

TickIo toolkit_tick_io() {
  TickIo io;
  const ImGuiIO& gui = ImGui::GetIO();
  // The frame buffer scale holds the zoom already; the native scale is the rest.
  if (gui.DisplayFramebufferScale.x > 0) io.native_ppp = gui.DisplayFramebufferScale.x / ui_zoom();
  io.escape_pressed = ImGui::IsKeyPressed(ImGuiKey_Escape, false);
  io.set_zoom = [](float zoom) { set_ui_zoom(zoom); };
  io.apply_theme = [](bool dark) { apply_theme(ImGui::GetCurrentContext(), dark); };
  io.request_repaint = [](int ms) { request_repaint_after(ms); };
  return io;
}

void draw_toast(DeckApp& app) {
  if (!app.toast) return;
  const ToastLook look = toast_look(palette_for_mode(app.dark), app.toast->kind);
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const ImVec2 anchor(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y - 92.0f);
  ImGui::SetNextWindowPos(anchor, ImGuiCond_Always, ImVec2(0.5f, 1.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(16, 10));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, look.outline_width);
  ImGui::PushStyleColor(ImGuiCol_Border, im_colour_vec(look.outline));
  // It takes the pointer like any panel over the page, so that a tap on it
  // reaches nothing beneath.
  ImGui::Begin("##toast", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove);
  bring_window_to_front();
  styled_label(sized_text(app.toast->text, look.text_px, look.text));
  // A press on the toast is the toast's, though it has no tap: no card
  // beneath swipes with it, nor takes its lift when the toast goes first.
  const ImRect r = ImGui::GetCurrentWindow()->Rect();
  const ImGuiID hold = ImGui::GetID("##toast-hold");
  kit::interact(r, hold, kit::Sense::Click);
  app.hook.swipe_cards.push_back(SwipeCard{hold, ScreenRect{r.Min, r.Max}, true});
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
}

}  // namespace

int update_frame(DeckApp& app, FrameInstant now) {
  if (release_check_due(app.sys.last_update_check, now)) {
    app.sys.last_update_check = now;
    start_update_check(app);
  }

  frame_tick(app, now, toolkit_tick_io());

  advance_timers(app, now);
  app.last_frame_at = now;

  if (settle_card_swipes(app, now)) request_repaint_after(0);
  run_due_save(app, now);
  check_pc_sound(app, now);

  ChromeFrame chrome = draw_chrome_body(app, now);
  draw_move_sound_dialog(app, now);
  draw_chrome_overlays(app, chrome, now, ImGui::IsKeyPressed(ImGuiKey_Escape, false));
  // Topmost: the popups and the toast.
  draw_notification_popups(app, now);
  draw_toast(app);

  int ms = next_frame_delay_ms(deadline_inputs(app, now));
  if (chrome.next_ms) ms = std::min(ms, *chrome.next_ms);
  // A held touchscreen gesture acts in the frame it is due.
  if (const auto due = device_gestures_due(app.input.touch_sources)) ms = std::min(ms, ms_until(*due, now));
  share_deck_screen(app, now);
  keep_deck_sound_share(app);
  return ms;
}

}  // namespace vtl
