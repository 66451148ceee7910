/*
 * Draws the floating bar of page buttons and opens the page that was tapped. draw_nav_bar_area
 * places the window at the top or bottom edge, works out how far the row must shrink to fit the
 * screen, and lets draw_nav_bar draw the buttons. The tap comes back as a value and is acted on
 * after the window is finished. The macro has to stand before the ImGui headers, since the code
 * multiplies an ImVec2 by a float.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "app/nav_bar.hpp"

#include <algorithm>
#include <cmath>

#include "app/deck_app.hpp"
#include "app/top_bar.hpp"
#include "pages/page_kit.hpp"
#include "theme/style.hpp"
#include "theme/widgets_internal.hpp"

namespace vtl {

// Code points of the icon font, in Unicode's private use area. The switch has no default, so a
// compiler can warn about a page without a case; such a value falls through to the Home glyph.
char32_t page_glyph(Page page) {
  switch (page) {
    case Page::Home: return 0xE9B2;
    case Page::Clock: return 0xE8B5;
    case Page::Timers: return 0xE425;
    case Page::Visualizer: return 0xE01D;
    case Page::Computers: return 0xE326;
    case Page::Control: return 0xF8C7;
    case Page::Bluetooth: return 0xE1A7;
    case Page::Gamepad: return 0xEA28;
    case Page::Media: return 0xE405;
    case Page::Screen: return 0xEF5B;
    case Page::Audio: return 0xE32D;
    case Page::Notifications: return 0xE7F5;
    case Page::Ha: return 0xE283;
    case Page::Binds: return 0xE312;
    case Page::Addons: return 0xE87B;
    case Page::Settings: return 0xE8B8;
    case Page::Theme: return 0xE40A;
  }
  return 0xE9B2;
}

// Unscaled sizes: an icon of 24 gives a button 43 wide and 39 high. nav_bar_fit measures the row
// with the same width that draw_nav_bar draws, so the two stay in step.
float nav_button_width(float icon) { return icon + 19.0f; }
float nav_button_height(float icon) { return icon + 15.0f; }

namespace {

// The factor by which a row of `buttons` at this icon size and spacing
// shrinks to be at most `room` wide; 1 when it fits as it is.
float nav_bar_fit(std::size_t buttons, float icon, float spacing, float room) {
  if (buttons == 0) return 1.0f;
  const float n = static_cast<float>(buttons);
  const float row = n * nav_button_width(icon) + (n - 1) * spacing;
  // 17 buttons at icon 24 and spacing 8 take 17 * 43 + 16 * 8 = 859; with a room of 756 the factor
  // is about 0.88. The lower limit of 1 keeps the factor above zero when the room is zero or
  // negative.
  return row > room ? std::max(room, 1.0f) / row : 1.0f;
}

}  // namespace

std::optional<Page> draw_nav_bar(const std::vector<Page>& order, Page current, float icon, const Palette& p,
                                 UiLang lang, std::uint32_t unread, bool gamepad_live, float fit) {
  std::optional<Page> tapped;
  ImGui::PushID("deck-nav-bar");
  // The gaps shrink by the same factor as the buttons; otherwise the row would still be wider than
  // the room nav_bar_fit worked with.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImGui::GetStyle().ItemSpacing * fit);
  for (std::size_t i = 0; i < order.size(); ++i) {
    const Page page = order[i];
    const bool here = page == current;
    if (i > 0) ImGui::SameLine();
    const StyledText glyph =
        glyph_text(glyph_utf8(page_glyph(page)), here ? p.strong : p.muted, (here ? icon + 1 : icon) * fit);
    const ImVec2 gs = styled_text_size(glyph);
    // A button is never smaller than its glyph, so a wide glyph can make it larger than the
    // nominal size.
    const ImVec2 size(std::max(nav_button_width(icon) * fit, gs.x), std::max(nav_button_height(icon) * fit, gs.y));
    const ImRect bb = kit::reserve(size);
    // The ID comes from the page and not from its place in the row, so reordering the pages does
    // not change it.
    Response r = kit::interact(bb, Role(page_id(page)).id(), kit::Sense::Click);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    // Drawn before the glyph, because later items in a draw list cover earlier ones.
    if (here) kit::fill_rect(dl, bb, at_strength(p.accent, 0.45f), corner_rule_a(p.radius));
    draw_styled_text_at(dl, glyph, bb.GetCenter(), ImVec2(0.5f, 0.5f));
    // The status dot sits in the top right corner; its offsets scale with the row.
    const ImVec2 dot(bb.Max.x - 5.0f * fit, bb.Min.y + 6.0f * fit);
    if (page == Page::Gamepad && gamepad_live) dl->AddCircleFilled(dot, 3.0f * fit, im_colour(p.good));
    if (page == Page::Notifications && unread != 0) dl->AddCircleFilled(dot, 3.0f * fit, im_colour(p.warn));
    note_control("dock " + std::string(page_id(page)), bb);
    if (r.hovered) ImGui::SetTooltip("%s", page_title(page, lang).c_str());
    if (r.tapped) tapped = page;
  }
  ImGui::PopStyleVar();
  ImGui::PopID();
  return tapped;
}

void draw_nav_bar_area(DeckApp& app, TimePoint now) {
  const ThemeCfg& theme = app.config.style;
  if (!theme.dock) return;
  const Palette p = palette_for_mode(app.dark);
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  // The pivot's 0.5 centres the window on this x whatever its width. At the bottom edge the
  // vertical pivot of 1 pins the lower side, so the bar grows upwards.
  const float cx = vp->Pos.x + vp->Size.x * 0.5f;
  if (theme.dock_top)
    ImGui::SetNextWindowPos(ImVec2(cx, vp->Pos.y + 8.0f), ImGuiCond_Always, ImVec2(0.5f, 0.0f));
  else
    ImGui::SetNextWindowPos(ImVec2(cx, vp->Pos.y + vp->Size.y - 8.0f), ImGuiCond_Always, ImVec2(0.5f, 1.0f));
  const Colour fill = p.dark ? Colour{18, 18, 27, 232} : Colour{255, 255, 255, 240};
  // The two style variables and two colours pushed here are popped after End; the counts must
  // match.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14, 6));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, im_colour_vec(fill));
  ImGui::PushStyleColor(ImGuiCol_Border, im_colour_vec(p.line));
  ImGui::Begin("##deck-nav-bar", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
  if (theme.labels) {
    const StyledText title = caption_text(page_title(app.nav.page, app.lang), p.faint);
    const float w = ImGui::GetContentRegionAvail().x;
    const float tw = styled_text_size(title).x;
    // The limit of 0 keeps a title wider than the row from starting left of the content area.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max((w - tw) / 2, 0.0f));
    styled_label(title);
  }
  // A screen narrower than the row (a small one, or a large zoom, which no
  // window minimum helps against) gets the whole row smaller, so that every
  // page stays in reach; the bar keeps its 8 points off the side edges too.
  const std::vector<Page> order = nav_order(app);
  // Screen width less 8 points at each side and the window padding of 14 pushed above, which must
  // change together with this: a width of 800 leaves 756.
  const float room = vp->Size.x - 2 * 8.0f - 2 * 14.0f;
  const float fit = nav_bar_fit(order.size(), theme.dock_icon, ImGui::GetStyle().ItemSpacing.x, room);
  const std::optional<Page> tapped =
      draw_nav_bar(order, app.nav.page, theme.dock_icon, p, app.lang, app.notes.unread_count, app.link.pad_live, fit);
  ImGui::End();
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(2);
  // The page opens only after End and the pops, so the whole bar is drawn for the page the frame
  // began with.
  if (tapped) open_page(app, *tapped, now);
}

}  // namespace vtl
