#include "app/update.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "app/deck_app.hpp"
#include "app/stage.hpp"
#include "app/tick.hpp"
#include "app/window.hpp"
#include "audio/deck_sound_share.hpp"
#include "notifications/notifications.hpp"
#include "screen/screen.hpp"
#include "timers/timers.hpp"
#include "viz/viz.hpp"
#include "theme/palette.hpp"
#include "theme/style.hpp"
#include "theme/widgets.hpp"

namespace vtl {

using namespace std::chrono_literals;

bool release_check_due(FrameInstant checked_at, FrameInstant now) { return more_than(checked_at, now, 21600s); }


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
  if (in.viz_enabled && in.viz_visible) ms = std::min(ms, 1000 / static_cast<int>(std::clamp(in.viz_fps, 10u, 60u)));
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
  in.viz_fps = app.config.viz.fps;
  in.timer_running = any_timer_running(app.timers);
  return in;
}

bool settle_card_swipes(DeckApp& app, FrameInstant now) {
  std::vector<CardSwipe> done;
  std::erase_if(app.hook.card_swipes, [&](const CardSwipe& c) {
    if (!at_least(c.at, now, 160ms)) return false;
    done.push_back(c);
    return true;
  });
  for (const CardSwipe& c : done)
    if (c.direction != 0) dismiss_notification(app, c.id, now);
  return !app.hook.card_swipes.empty() || app.hook.card_drag.has_value();
}




namespace {

Colour with_alpha(Colour c, float a) {
  c.a = static_cast<std::uint8_t>(std::clamp(a, 0.0f, 1.0f) * c.a);
  return c;
}

// The popups, oldest on top, each fading in over 0.22 s and out over its
// last 0.4 s. A tap opens the notification on the computer, the cross
// closes the popup.
void draw_popups(DeckApp& app, FrameInstant now) {
  if (app.notes.popups.empty()) return;
  if (app.share.screen_full_view && !app.config.notify_fullscreen) return;
  const Palette p = palette_for_mode(app.dark);
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  std::optional<std::uint64_t> closed, opened;
  for (std::size_t i = 0; i < app.notes.popups.size(); ++i) {
    const NotificationPopup& pop = app.notes.popups[i];
    const auto age = elapsed(pop.shown_at, now);
    const float t = age ? std::chrono::duration<float>(*age).count() : 0.0f;
    const float a = std::min(t / 0.22f, 1.0f);
    const float e = 1.0f - (1.0f - a) * (1.0f - a) * (1.0f - a);
    const float b = std::clamp((5.4f - t) / 0.4f, 0.0f, 1.0f);
    const Colour accent = pop.urgency == 0 ? p.accent : pop.urgency == 1 ? p.warn : p.bad;
    const float top = app.share.screen_full_view ? 76.0f : 64.0f;
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x - 18.0f, vp->Pos.y + top + 108.0f * i - 14.0f * (1 - e)),
                            ImGuiCond_Always, ImVec2(1, 0));
    ImGui::SetNextWindowSize(ImVec2(360, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, std::min(e, b));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14, 12));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, im_colour(p.bg2));
    ImGui::PushStyleColor(ImGuiCol_Border, im_colour(with_alpha(accent, 0.65f)));
    const std::string name = "##notif-popup" + std::to_string(pop.id);
    ImGui::Begin(name.c_str(), nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
    const std::string sender = pop.app.empty() ? tr(app.lang, "система", "system") : pop.app;
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 300);
    ImGui::TextColored(im_colour_vec(accent), "%s", one_line_ellipsized(sender, 42).c_str());
    ImGui::TextColored(im_colour_vec(p.strong), "%s", one_line_ellipsized(pop.summary, 100).c_str());
    if (!pop.body.empty()) ImGui::TextColored(im_colour_vec(p.muted), "%s", one_line_ellipsized(pop.body, 180).c_str());
    ImGui::PopTextWrapPos();
    const ImVec2 win_min = ImGui::GetWindowPos();
    ImGui::SetCursorScreenPos(ImVec2(win_min.x + ImGui::GetWindowWidth() - 34, win_min.y + 6));
    if (mini_icon_button(p, "\xee\x97\x8d", tr(app.lang, "закрыть", "close"), true)) {
      closed = pop.id;
    } else if (ImGui::IsWindowHovered() && ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
      opened = pop.id;
    }
    ImGui::End();
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(2);
  }
  if (closed) std::erase_if(app.notes.popups, [&](const NotificationPopup& x) { return x.id == *closed; });
  if (opened) {
    std::erase_if(app.notes.popups, [&](const NotificationPopup& x) { return x.id == *opened; });
    open_notification_on_computer(app, *opened, now);
  }
  request_repaint_after(16);
}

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

void draw_toast(const DeckApp& app) {
  if (!app.toast) return;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const ImVec2 anchor(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y - 92.0f);
  ImGui::SetNextWindowPos(anchor, ImGuiCond_Always, ImVec2(0.5f, 1.0f));
  const ImVec4 colour = app.toast->kind == ToastKind::Info ? ImVec4(0.45f, 0.85f, 0.55f, 1) : ImVec4(1, 0.45f, 0.45f, 1);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(16, 10));
  ImGui::PushStyleColor(ImGuiCol_Border, ImVec4(colour.x, colour.y, colour.z, 0.7f));
  ImGui::Begin("##toast", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs);
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  ImGui::TextColored(colour, "%s", app.toast->text.c_str());
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
}

}  // namespace

int update_frame(DeckApp& app, FrameInstant now) {
  if (release_check_due(app.sys.release_checked_at, now)) app.sys.release_checked_at = now;

  const bool cc_was_open = app.cc.open;
  frame_tick(app, now, toolkit_tick_io());

  advance_timers(app, now);
  app.last_frame_at = now;

  if (settle_card_swipes(app, now)) request_repaint_after(0);
  run_due_save(app, now);

  ChromeFrame chrome = draw_chrome_body(app, now);
  chrome.cc_was_open = cc_was_open;
  draw_chrome_overlays(app, chrome, now, ImGui::IsKeyPressed(ImGuiKey_Escape, false));
  // Topmost: the popups and the toast.
  expire_popups(app, now);
  draw_popups(app, now);
  draw_toast(app);

  int ms = next_frame_delay_ms(deadline_inputs(app, now));
  if (chrome.next_ms) ms = std::min(ms, *chrome.next_ms);
  share_deck_screen(app, now);
  keep_deck_sound_share(app);
  return ms;
}

}  // namespace vtl
