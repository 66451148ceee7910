/*
 * Draws the bar along the top edge and turns taps on it into changes of the application state.
 * Each frame draw_top_bar_panel gathers a TopBarView from the application, sets the scaled window
 * style, lets draw_top_bar draw from that view alone and collect a TopBarTaps, and hands the taps
 * to apply_top_bar_taps once the window is closed. The right-hand group is built twice by
 * right_items, first to measure it and then to draw it, so both passes must run under the same
 * pushed style.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "app/top_bar.hpp"

#include <algorithm>
#include <cmath>

#include "app/deck_app.hpp"
#include "viz/viz_painter.hpp"
#include "app/toast.hpp"
#include "i18n/packs.hpp"
#include "theme/palette.hpp"
#include "theme/style.hpp"
#include "theme/toolkit_window.hpp"
#include "theme/widgets_internal.hpp"
#include "util/text.hpp"

namespace vtl {

std::string glyph_utf8(char32_t cp) {
  std::string s;
  append_utf8(s, cp);
  return s;
}

float top_bar_scale(float nav_scale) { return std::clamp(nav_scale, 0.8f, 1.6f); }

// A scale from top_bar_scale gives 50 * 0.8 = 40 up to 50 * 1.6 = 80, so the upper bound of 88
// matters only for a scale that did not pass through it.
float top_bar_height(float scale) { return std::clamp(50.0f * scale, 40.0f, 88.0f); }

bool computer_online(bool status_held, TimePoint received_at, TimePoint now) {
  if (!status_held) return false;
  if (now < received_at) return true;
  // The cast drops the fraction: a status 2.9 s old counts as 2 and is online, one of 3.0 s is
  // not.
  return std::chrono::duration_cast<std::chrono::seconds>(now - received_at).count() <= 2;
}

std::string lang_button_code(UiLang lang) {
  switch (lang) {
    case UiLang::Russian: return "ru";
    case UiLang::English: return "en";
    case UiLang::Ukrainian: return "uk";
    // Every language without a case of its own shares this one word.
    default: return "custom";
  }
}

// Taps go round Russian, English, Ukrainian and back to Russian. A custom language also moves to
// Russian, so a tap can leave it but never return to it.
UiLang next_ui_lang(UiLang lang) {
  switch (lang) {
    case UiLang::Russian: return UiLang::English;
    case UiLang::English: return UiLang::Ukrainian;
    default: return UiLang::Russian;
  }
}

namespace {

constexpr char32_t kBell = 0xE7F5, kSettings = 0xE8B8, kKeyboard = 0xE312, kLightMode = 0xE518, kDarkMode = 0xE51C;

// One entry of the right-hand group. The role gives the widget its id, which therefore stays the
// same when the battery or clock comes or goes. A null `tapped` marks an entry that only shows
// something.
struct Item {
  const char* role;  // what it is in the bar, whatever comes before it
  StyledText text;
  std::string hover;
  bool* tapped = nullptr;
  bool badge = false;  // the bell's unread mark
};

// The panel has already scaled the button padding.
float item_width(const Item& it) { return styled_text_size(it.text).x + 2.0f * ImGui::GetStyle().FramePadding.x; }

// Lists the entries in drawing order, which runs from the right edge inwards: the bell ends up
// rightmost, the clock leftmost. Tappable entries hold pointers into `taps`, so `taps` must
// outlive the returned list.
std::vector<Item> right_items(const TopBarView& v, const Palette& p, TopBarTaps& taps) {
  const float s = v.scale;
  std::vector<Item> items;
  auto glyph = [&](const char* role, char32_t cp, bool active, const char* hover, bool* flag) {
    items.push_back(Item{role, glyph_text(glyph_utf8(cp), active ? p.accent : p.faint, 16 * s), hover, flag});
  };
  const bool unread = v.unread > 0;
  items.push_back(Item{"notifications", glyph_text(glyph_utf8(kBell), unread ? p.accent : p.faint, 16 * s),
                       tr(v.lang, "уведомления", "notifications"), &taps.notifications, unread});
  glyph("settings", kSettings, v.page == Page::Settings, tr(v.lang, "настройки", "settings"), &taps.settings);
  glyph("keyboard", kKeyboard, v.keyboard_open, tr(v.lang, "клавиатура", "keyboard"), &taps.keyboard);
  // The glyph shows the mode a tap leads to, not the one in use, and is never drawn as active.
  glyph("theme", v.dark ? kLightMode : kDarkMode, false, tr(v.lang, "тема", "theme"), &taps.theme);
  items.push_back(Item{"language", sized_text(lang_button_code(v.lang), 11 * s, p.faint),
                       tr(v.lang, "язык", "language"), &taps.lang});
  // No entry at all when the charge is unknown. The warning colour starts below 20, so 19% has it
  // and 20% does not.
  if (v.battery)
    items.push_back(Item{"battery",
                         sized_text(std::to_string(*v.battery) + "%", 11.5f * s, *v.battery < 20 ? p.warn : p.faint),
                         {}, nullptr});
  if (v.clock) items.push_back(Item{"clock", sized_text(*v.clock, 12.5f * s, p.faint), {}, nullptr});
  return items;
}

// One tappable text or glyph centred in its slot.
bool bar_item(const ImRect& slot, const StyledText& t, std::string_view hover, ImGuiID id, bool interactive) {
  Response r = kit::interact(slot, id, interactive ? kit::Sense::Click : kit::Sense::Hover);
  draw_styled_text_at(ImGui::GetWindowDrawList(), t, slot.GetCenter(), ImVec2(0.5f, 0.5f));
  // The text arrives as a view with no promised terminator, hence the explicit length.
  if (!hover.empty() && r.hovered) ImGui::SetTooltip("%.*s", static_cast<int>(hover.size()), hover.data());
  return interactive && r.tapped;
}

// The visualizer strip: its painter belongs to the visualizer; here it is the
// place and the way to its page.
bool viz_strip(const ImRect& r, const Palette& p, UiLang lang, const TopBarView& v) {
  Response resp = kit::interact(r, Role("visualizer").id(), kit::Sense::Click);
  if (v.paint_strip) v.paint_strip(r, p);
  if (resp.hovered) ImGui::SetTooltip("%s", tr(lang, "настроить визуализатор", "set up the visualizer"));
  return resp.tapped;
}

}  // namespace

// Builds the same entries as the drawing pass and throws the taps away. Item spacing and button
// padding come from the current style, so the result fits only when called with the panel's style
// pushed.
float layout_top_bar(const TopBarView& v) {
  TopBarTaps unused;
  const Palette p = palette_for_mode(v.dark);
  const auto items = right_items(v, p, unused);
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  float w = 0;
  for (const Item& it : items) w += item_width(it);
  // Gaps lie between entries only: five entries have four.
  if (!items.empty()) w += spacing * static_cast<float>(items.size() - 1);
  return w;
}

TopBarTaps draw_top_bar(const TopBarView& v, const Palette& p) {
  TopBarTaps taps;
  const float s = v.scale;
  const ImRect area = window_work_rect();
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float cy = area.GetCenter().y;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImGui::PushID("top-bar");

  // Left group.
  float x = area.Min.x;
  StyledText brand = sized_text("vantilane", 13 * s, p.faint);
  brand.letter_spacing = 1.4f * s;
  const ImVec2 bs = styled_text_size(brand);
  draw_styled_text_at(dl, brand, ImVec2(x, cy), ImVec2(0, 0.5f));
  // Text put straight into the draw list does not move the layout, so its size is reported by
  // hand.
  ImGui::ItemSize(ImRect(x, cy - bs.y / 2, x + bs.x, cy + bs.y / 2));
  x += bs.x + 8 * s;

  StyledText name = sized_text(ellipsize(v.computer_name, 26), 14 * s, v.online ? p.strong : p.muted);
  const float sq = 16 * s;
  const ImVec2 ns = styled_text_size(name);
  // The tap area covers the mark, the gap and the name, and is as tall as the taller of the two.
  const ImRect switcher(x, cy - std::max(sq, ns.y) / 2, x + sq + spacing + ns.x, cy + std::max(sq, ns.y) / 2);
  Response sw = kit::interact(switcher, Role("computer").id(), kit::Sense::Click);
  {
    // At scale 1 the mark is a 6 px square (0.375 * 16) in the middle of its 16 px place. It is
    // filled when online and outlined when not, so the state does not hang on colour alone.
    const float q = 0.375f * sq;
    const ImVec2 c(x + sq / 2, cy);
    const ImRect mark(c.x - q / 2, c.y - q / 2, c.x + q / 2, c.y + q / 2);
    if (v.online)
      kit::fill_rect(dl, mark, p.good, 0);
    else
      kit::outline_inside(dl, mark, p.faint, 1.0f, 0);
  }
  draw_styled_text_at(dl, name, ImVec2(x + sq + spacing, cy), ImVec2(0, 0.5f));
  if (sw.hovered) ImGui::SetTooltip("%s", tr(v.lang, "сменить компьютер", "switch computer"));
  if (sw.tapped) taps.computers = true;
  x = switcher.Max.x;

  // Measured before anything on the right is drawn, because a strip on either side may use only
  // the room this group leaves.
  const float right_w = layout_top_bar(v);
  const float bar_h = area.GetHeight();
  const float strip_w = std::clamp(v.viz_width, 40.0f, 1000.0f);
  // The bar's own height wins over the setting: a strip set to 100 in an area 42 high becomes 42.
  // The last bound keeps at least 4 in a very low bar.
  const float strip_h = std::max(std::min(std::clamp(v.viz_height, 6.0f, 240.0f), bar_h), 4.0f);
  if (v.viz_strip && !v.viz_right) {
    x += 12 * s;
    // With x at 300, a right edge at 700 and a group 250 wide, 700 - 250 - 300 - 12 leaves 138, so
    // a strip set to 148 shrinks to 138. Below 72 it is left out.
    const float free = area.Max.x - right_w - x - 12;
    if (free >= 72) {
      const float w = std::max(std::min(strip_w, free), 8.0f);
      if (viz_strip(ImRect(x, cy - strip_h / 2, x + w, cy + strip_h / 2), p, v.lang, v)) taps.visualizer = true;
    }
  }

  // Right-hand group, from the right edge inwards.
  auto items = right_items(v, p, taps);
  float rx = area.Max.x;
  if (v.viz_strip && v.viz_right) {
    const float free = rx - right_w - x - 10;
    if (free >= 72) {
      const float w = std::max(std::min(strip_w, free), 8.0f);
      if (viz_strip(ImRect(rx - w, cy - strip_h / 2, rx, cy + strip_h / 2), p, v.lang, v)) taps.visualizer = true;
      // The strip takes the right edge, and the whole group moves left by its width and one gap.
      rx -= w + spacing;
    }
  }
  for (const Item& it : items) {
    const float w = item_width(it);
    // The slot has the full height of the area, so a tap above or below the glyph still counts.
    const ImRect slot(rx - w, area.Min.y, rx, area.Max.y);
    if (bar_item(slot, it.text, it.hover, Role(it.role).id(), it.tapped != nullptr)) *it.tapped = true;
    if (it.badge) {
      const ImVec2 gs = styled_text_size(it.text);
      const ImVec2 g0(slot.GetCenter().x - gs.x / 2, slot.GetCenter().y - gs.y / 2);
      const float right = g0.x + gs.x, top = g0.y;
      // A square of 6 * s that straddles the glyph's right edge, half inside and half outside, 3 *
      // s below its top.
      kit::fill_rect(dl, ImRect(right - 3 * s, top + 3 * s, right - 3 * s + 6 * s, top + 3 * s + 6 * s), p.bad, 0);
    }
    rx -= w + spacing;
  }
  ImGui::PopID();
  return taps;
}

// The chosen host's name comes first, then the name the held status reports, then a placeholder.
TopBarView top_bar_view(const DeckApp& app, TimePoint now) {
  TopBarView v;
  v.scale = top_bar_scale(app.config.style.nav_scale);
  const HostConfig* host = active_host(app.config);
  if (host)
    v.computer_name = host->name;
  else if (app.link.computer_status)
    v.computer_name = app.link.computer_status->name;
  else
    v.computer_name = tr(app.lang, "нет компьютера", "no computer");
  v.online = computer_online(app.link.computer_status.has_value(), app.link.status_received_at, now);
  v.unread = app.notes.unread_count;
  v.page = app.nav.page;
  v.keyboard_open = app.keyboard.open;
  v.dark = app.dark;
  v.lang = app.lang;
  v.battery = app.sys.battery;
  if (app.config.show_clock) v.clock = app.clock_text;
  v.viz_strip = app.config.viz.enabled && app.config.viz.nav;
  v.viz_right = app.config.viz.nav_side == "right";
  v.viz_width = app.config.viz.width;
  v.viz_height = app.config.viz.height;
  // The callback keeps a reference to the application, so a view must not outlive it.
  v.paint_strip = [&app](const ImRect& r, const Palette& p) { paint_visualizer(app, p.line, p.accent, r); };
  return v;
}

void apply_top_bar_taps(DeckApp& app, const TopBarTaps& t, TimePoint now) {
  if (t.computers) open_page(app, Page::Computers, now);
  if (t.notifications) open_page(app, Page::Notifications, now);
  if (t.settings) open_page(app, Page::Settings, now);
  if (t.visualizer) open_page(app, Page::Visualizer, now);
  if (t.keyboard) {
    // Steam's own keyboard first; ours only where it cannot be started.
    if (!open_steam_keyboard()) app.keyboard.open = !app.keyboard.open;
  }
  if (t.theme) {
    app.dark = !app.dark;
    sync_and_save_config(app, now);
  }
  if (t.lang) {
    // The language changes before the save, so that the configuration is synced from the new
    // value. The pack argument is none, since a tap leads only to the three named languages.
    app.lang = next_ui_lang(app.lang);
    select_lang_pack(std::nullopt);
    sync_and_save_config(app, now);
  }
}

void draw_top_bar_panel(DeckApp& app, TimePoint now) {
  const TopBarView v = top_bar_view(app, now);
  const float s = v.scale;
  const Palette p = palette_for_mode(app.dark);
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->Pos);
  ImGui::SetNextWindowSize(ImVec2(vp->Size.x, top_bar_height(s)));
  // Whole pixels for the padding: at scale 0.8, 17.6 and 3.2 become 17 and 3.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(std::floor(22 * s), std::floor(4 * s)));
  // Spacing and frame padding are scaled from the values in force and must be pushed before
  // draw_top_bar, which reads them for every width. The four pushes here match the PopStyleVar(4)
  // below.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImGui::GetStyle().ItemSpacing * s);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImGui::GetStyle().FramePadding * s);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, im_colour_vec(p.bg));
  ImGui::Begin("##deck-top-bar", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoScrollWithMouse);
  const TopBarTaps taps = draw_top_bar(v, p);
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(4);
  // Taps act after the window is closed and the style restored, so a new page, theme or language
  // never takes hold halfway through drawing the bar.
  apply_top_bar_taps(app, taps, now);
}

}  // namespace vtl
