#pragma once
// The top bar: the product name and the computer switcher on the left; the
// notifications bell, settings, keyboard, theme, language, battery and clock
// on the right; the visualizer strip on either side. One scale factor sizes
// all of it.
#include <imgui.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/pages.hpp"
#include "i18n/tr.hpp"
#include "theme/widgets.hpp"

namespace vtl {

struct DeckApp;

// UTF-8 of one code point (icon glyphs are given by code point).
std::string glyph_utf8(char32_t cp);

// clamp(nav_scale, 0.8, 1.6).
float top_bar_scale(float nav_scale);
// Height of the bar's panel: 50·s bounded to 40..88.
float top_bar_height(float scale);

// Online while a status is held and is less than 3 s old (whole seconds at
// most 2); an age that cannot be read counts as fresh.
bool computer_online(bool status_held, TimePoint received_at, TimePoint now);

// The language button's word and the language a tap moves to.
std::string lang_button_code(UiLang lang);
UiLang next_ui_lang(UiLang lang);

// What the bar shows, gathered from the application state.
struct TopBarView {
  float scale = 1;
  std::string computer_name;
  bool online = false;
  std::uint32_t unread = 0;
  Page page = Page::Home;
  bool keyboard_open = false;
  bool dark = true;
  UiLang lang = UiLang::Russian;
  std::optional<std::uint8_t> battery;
  std::optional<std::string> clock;  // when show_clock is on
  bool viz_strip = false;            // enabled and nav
  bool viz_right = false;            // nav_side "right"
  float viz_width = 148, viz_height = 22;
  // Paints the visualizer into the strip's place.
  std::function<void(const ImRect&, const Palette&)> paint_strip;
};

struct TopBarTaps {
  bool computers = false, notifications = false, settings = false, keyboard = false, theme = false, lang = false,
       visualizer = false;
};

// Width of the right-hand group without the strip.
float layout_top_bar(const TopBarView& v);
// The bar's contents, into the current window (the panel).
TopBarTaps draw_top_bar(const TopBarView& v, const Palette& p);

// The panel along the top edge with its contents; taps act at once.
TopBarView top_bar_view(const DeckApp& app, TimePoint now);
void draw_top_bar_panel(DeckApp& app, TimePoint now);
void apply_top_bar_taps(DeckApp& app, const TopBarTaps& taps, TimePoint now);

}  // namespace vtl
