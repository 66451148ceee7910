/*
 * Draws the popups as a stack of small ImGui windows at the top right of the main viewport, in
 * each frame that has any. Expired popups go first and windows are assigned next; each popup is
 * then laid out by hand on its window's draw list. A tap is only remembered during the loop and
 * carried out after it, because both outcomes remove entries from the list being walked. The math
 * operators macro must precede the ImGui includes.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include <imgui.h>
#include <imgui_internal.h>

#include <optional>

#include "app/deck_app.hpp"
#include "app/tick.hpp"
#include "app/top_bar.hpp"
#include "app/window.hpp"
#include "i18n/tr.hpp"
#include "notifications/notification_cards.hpp"
#include "notifications/notifications.hpp"
#include "theme/toolkit_window.hpp"
#include "theme/palette.hpp"
#include "theme/style.hpp"
#include "theme/widgets.hpp"
#include "theme/widgets_internal.hpp"

namespace vtl {

namespace {

ImTextureID as_texture(std::uint64_t id) { return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(id)); }

}  // namespace

// 0 is accent, 1 is warn, and 2 or any higher value is bad.
Colour urgency_colour(const Palette& p, std::uint8_t urgency) {
  return urgency == 0 ? p.accent : urgency == 1 ? p.warn : p.bad;
}

void draw_notification_popups(DeckApp& app, Instant now) {
  NotificationState& n = app.notes;
  if (n.popups.empty()) return;
  const bool full_screen = app.share.screen_full_view;
  // Hidden popups keep ageing but are neither drawn nor expired.
  if (full_screen && !app.config.notify_fullscreen) return;
  expire_popups(app, now);
  // Must run before the loop, which builds the window names from window_slot. Naming by slot
  // instead of list position lets a popup keep its ImGui window when one before it goes.
  assign_popup_windows(n.popups);
  const Palette p = palette_for_mode(app.dark);
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  std::optional<std::uint64_t> closed, opened;
  for (std::size_t i = 0; i < n.popups.size(); ++i) {
    const NotificationPopup pop = n.popups[i];
    // May be 0 for a picture whose decoding waits for a later frame; the popup then shows the
    // app's glyph, and the picture takes its place once ready.
    const std::uint64_t art = notification_art_texture(app, pop.id, pop.image, ImGui::GetFrameCount());
    const auto age = elapsed(pop.shown_at, now);
    const PopupLook look = popup_look(age ? std::chrono::duration<double>(*age).count() : 0.0);
    const Colour tint = urgency_colour(p, pop.urgency);
    // Style alpha fades the window; what is drawn straight onto its list
    // fades with it here (colours are premultiplied).
    auto fade = [&](Colour c) { return at_strength(c, look.opacity); };
    const std::string source = notification_source_text(pop.app, 42);
    // The pivot (1, 0) makes this the window's top right corner, 18 from the viewport's edge, so
    // the popup grows leftwards and down.
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x - 18.0f, vp->Pos.y + popup_top(i, full_screen) + look.y_offset),
                            ImGuiCond_Always, ImVec2(1, 0));
    ImGui::SetNextWindowSize(ImVec2(360, 0));
    // Three style variables and two colours are pushed for each popup; the pops after End must
    // match these counts.
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, look.opacity);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14, 12));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, im_colour(p.bg2));
    ImGui::PushStyleColor(ImGuiCol_Border, im_colour(at_strength(tint, 0.65f)));
    const std::string name = "##notif-popup" + std::to_string(pop.window_slot);
    ImGui::Begin(name.c_str(), nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    bring_window_to_front();
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    float x = origin.x;
    if (art) {
      const ImRect pic(origin, origin + ImVec2(40, 40));
      dl->AddImage(as_texture(art), pic.Min, pic.Max, ImVec2(0, 0), ImVec2(1, 1), im_colour(fade(Colour{255, 255, 255, 255})));
      kit::outline_inside(dl, pic, fade(p.line), 1, 0);
      x += 50;
    }
    // Window 360, less 28 of padding and 24 for the cross: 308 for text, or 258 beside a picture,
    // which takes 50.
    const float text_w = 360 - 28 - (x - origin.x) - 24;
    float y = origin.y;
    float hx = x;
    if (!art) {
      const StyledText glyph = glyph_text(glyph_utf8(app_glyph(pop.app, "")), fade(tint), 15);
      draw_styled_text(dl, glyph, ImVec2(hx, y));
      hx += styled_text_size(glyph).x + 6;
    }
    const StyledText src = sized_text(source, 10.5f, fade(tint));
    draw_styled_text(dl, src, ImVec2(hx, y + 2));
    y += 18;
    const StyledText summary = sized_text(one_line_ellipsized(pop.summary, 100), 15, fade(p.strong));
    for (std::string_view line : wrap_styled_text(summary, text_w)) {
      StyledText part = summary;
      part.text = std::string(line);
      draw_styled_text(dl, part, ImVec2(x, y));
      y += styled_text_size(part).y;
    }
    if (summary.text.empty()) y += styled_text_size(sized_text(" ", 15, p.strong)).y;
    if (!pop.body.empty()) {
      const StyledText body = sized_text(one_line_ellipsized(pop.body, 180), 12, fade(p.muted));
      for (std::string_view line : wrap_styled_text(body, text_w)) {
        StyledText part = body;
        part.text = std::string(line);
        draw_styled_text(dl, part, ImVec2(x, y));
        y += styled_text_size(part).y;
      }
    }
    // A short text does not cut the picture off: the content is at least its 40 px high.
    const float bottom = std::max(y, art ? origin.y + 40 : y);
    const ImRect content(origin, ImVec2(origin.x + 360 - 28 - 24, bottom));
    {
      // Scoped by notification id, so the open and close controls of different popups stay apart.
      const ItemScope scope(pop.id);
      Response open = kit::interact(content, Role("open").id(), kit::Sense::Click);
      if (open.hovered) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
        ImGui::SetTooltip("%s", tr(app.lang, "нажмите, чтобы открыть на компьютере", "tap to open it on the computer"));
      }
      if (open.tapped) opened = pop.id;
      const StyledText cross = caption_text("×", fade(p.muted));
      const ImVec2 cs = styled_text_size(cross);
      // Sits in the 24 px strip to the right of the content. A cross 10 wide starts 10 past the
      // content's edge, so a tap on it does not also open the notification.
      const ImRect close(ImVec2(content.Max.x + 24 - cs.x - 4, origin.y - 2),
                         ImVec2(content.Max.x + 24, origin.y + cs.y + 2));
      Response r = kit::interact(close, Role("close").id(), kit::Sense::Click);
      draw_styled_text(dl, cross, close.Min + ImVec2(2, 2));
      if (r.tapped) closed = pop.id;
    }
    // Drawing straight onto the list adds nothing to the layout. This item gives the window its
    // size, the strip for the cross included.
    ImGui::Dummy(ImVec2(content.GetWidth() + 24, content.GetHeight()));
    ImGui::End();
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(3);
  }
  // Closing takes away the popup alone; the notification stays in the live list and the log, and
  // its read state does not change.
  if (closed) std::erase_if(n.popups, [&](const NotificationPopup& x) { return x.id == *closed; });
  if (opened) open_notification_on_computer(app, *opened, now);
  // Popups age and move with time and not only on input, so frames keep coming while there are
  // any.
  request_repaint_after(16);
}

}  // namespace vtl
