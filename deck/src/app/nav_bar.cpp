#define IMGUI_DEFINE_MATH_OPERATORS
#include "app/nav_bar.hpp"

#include <cmath>

#include "app/deck_app.hpp"
#include "app/top_bar.hpp"
#include "pages/page_kit.hpp"
#include "theme/style.hpp"
#include "theme/widgets_internal.hpp"

namespace vtl {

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

float nav_button_width(float icon) { return icon + 19.0f; }
float nav_button_height(float icon) { return icon + 15.0f; }

std::optional<Page> draw_nav_bar(const std::vector<Page>& order, Page current, float icon, const Palette& p,
                                 UiLang lang, std::uint32_t unread, bool gamepad_live) {
  std::optional<Page> tapped;
  ImGui::PushID("deck-nav-bar");
  for (std::size_t i = 0; i < order.size(); ++i) {
    const Page page = order[i];
    const bool here = page == current;
    if (i > 0) ImGui::SameLine();
    const StyledText glyph = glyph_text(glyph_utf8(page_glyph(page)), here ? p.strong : p.muted, here ? icon + 1 : icon);
    const ImVec2 gs = styled_text_size(glyph);
    const ImVec2 size(std::max(nav_button_width(icon), gs.x), std::max(nav_button_height(icon), gs.y));
    const ImRect bb = kit::reserve(size);
    Response r = kit::interact(bb, Role(page_id(page)).id(), kit::Sense::Click);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    if (here) kit::fill_rect(dl, bb, at_strength(p.accent, 0.45f), corner_rule_a(p.radius));
    draw_styled_text_at(dl, glyph, bb.GetCenter(), ImVec2(0.5f, 0.5f));
    const ImVec2 dot(bb.Max.x - 5.0f, bb.Min.y + 6.0f);
    if (page == Page::Gamepad && gamepad_live) dl->AddCircleFilled(dot, 3.0f, im_colour(p.good));
    if (page == Page::Notifications && unread != 0) dl->AddCircleFilled(dot, 3.0f, im_colour(p.warn));
    note_control("dock " + std::string(page_id(page)), bb);
    if (r.hovered) ImGui::SetTooltip("%s", page_title(page, lang).c_str());
    if (r.tapped) tapped = page;
  }
  ImGui::PopID();
  return tapped;
}

void draw_nav_bar_area(DeckApp& app, TimePoint now) {
  const ThemeCfg& theme = app.config.style;
  if (!theme.dock) return;
  const Palette p = palette_for_mode(app.dark);
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const float cx = vp->Pos.x + vp->Size.x * 0.5f;
  if (theme.dock_top)
    ImGui::SetNextWindowPos(ImVec2(cx, vp->Pos.y + 8.0f), ImGuiCond_Always, ImVec2(0.5f, 0.0f));
  else
    ImGui::SetNextWindowPos(ImVec2(cx, vp->Pos.y + vp->Size.y - 8.0f), ImGuiCond_Always, ImVec2(0.5f, 1.0f));
  const Colour fill = p.dark ? Colour{18, 18, 27, 232} : Colour{255, 255, 255, 240};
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
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max((w - tw) / 2, 0.0f));
    styled_label(title);
  }
  const std::optional<Page> tapped = draw_nav_bar(nav_order(app), app.nav.page, theme.dock_icon, p, app.lang,
                                                  app.notes.unread_count, app.link.pad_live);
  ImGui::End();
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar(2);
  if (tapped) open_page(app, *tapped, now);
}

}  // namespace vtl
