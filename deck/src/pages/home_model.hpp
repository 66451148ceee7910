#pragma once
// Every decision of the home dashboard as plain functions: the page cards
// by state, the addon tiles, grid geometry, the appear animation, the timer
// text, the input warning and the newest notification lines. The drawing in
// home.cpp only lays these out.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "addons/addon_tiles.hpp"
#include "app/deck_app.hpp"
#include "binds/action.hpp"
#include "config/deck_config.hpp"
#include "theme/colour.hpp"
#include "theme/palette.hpp"

namespace vtl {

// One card of the grid, built anew every frame.
struct HomeCard {
  std::string title;
  std::string subtitle;
  std::string glyph;
  std::optional<std::string> badge;
  Colour accent;
  Colour badge_colour;
  bool dimmed = false;
  float stagger = 0;  // place in the appear animation
  std::variant<Page, Action> target;  // a page card opens, an addon tile runs
  // Its identity: a built-in card's id, an addon tile's addon folder and its
  // place among that addon's tiles.
  std::string key;
};

// The built-in card ids in their fixed order.
inline constexpr std::string_view kHomeCardIds[] = {"gamepad", "screen",  "notifications", "timers",   "ha",
                                                    "binds",   "control", "bluetooth",     "computers"};

// Whether a built-in card is shown: all with an empty list, else exact ids.
bool home_card_shown(const std::vector<std::string>& home_tiles, std::string_view id);

// The page cards from the state, in table order, filtered by style.home_tiles.
std::vector<HomeCard> home_page_cards(const DeckApp& app, const Palette& p);

// The addon tiles as cards, staggered 6, 7, … across all addons.
std::vector<HomeCard> addon_tile_cards(const std::vector<EnabledAddonTile>& tiles, const Palette& p);
// The same for the enabled listed addons, each card keyed by its addon's
// folder (unique where addon ids may repeat) and its place among that
// addon's tiles.
std::vector<HomeCard> addon_tile_cards(const std::vector<InstalledAddon>& listing, const AddonsCfg& addons,
                                       const Palette& p);

// The running timer's "{label} · {time}", countdown before pomodoro before
// stopwatch; none when no timer runs.
std::optional<std::string> running_timer_text(const TimersState& timers, UiLang lang);
// "{h}:{mm}:{ss}" from an hour up, else "{mm}:{ss}" or with tenths
// "{mm}:{ss}.{t}". Negative and NaN count as 0; huge values saturate.
std::string timer_clock_text(double seconds, bool tenths);

// Grid geometry.
inline constexpr float kHomeGap = 14.0f;
// 3 on the handheld (gamescope or a Steam Deck), else tile_columns within
// 1..4; at most 2 below 620 px.
std::uint32_t home_columns(std::uint32_t tile_columns, bool handheld, float width);
float home_card_width(float width, std::uint32_t columns);  // at least 140
float home_card_height(float tile_height);                  // 120..300
// Cards per row: full rows, then the rest.
std::vector<std::size_t> home_row_sizes(std::size_t cards, std::uint32_t columns);

// The appear progress 0..1 of a card `seconds` after the page was entered
// (negative counts as 0); 1 without animations.
float home_appear_progress(bool animations, double seconds, float stagger);

// The input warning card's status lines: each of the scan's codes in the
// interface's words; none when a device was found.
std::optional<std::vector<std::string>> home_input_warning(UiLang lang, const std::vector<std::string>& device_names,
                                                           const std::vector<std::string>& status_codes);

// One line of the newest notifications.
struct HomeNoteLine {
  std::uint64_t id = 0;  // the notification's
  Colour dot;
  std::string app;  // "system" when empty, one line, at most 40 characters
  std::string summary;
  std::uint64_t ts = 0;
};
// At most three, newest first.
std::vector<HomeNoteLine> home_note_lines(const std::vector<Notification>& live, const Palette& p);

}  // namespace vtl
