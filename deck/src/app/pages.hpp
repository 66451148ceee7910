#pragma once
// The seventeen pages, their ids, titles and name aliases, the navigation
// order, and the page change and back chain as plain functions over small
// state records (the application state holds them and applies the effects).
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/tr.hpp"

namespace vtl {

struct DeckApp;

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

enum class Page : std::uint8_t {
  Home,
  Clock,
  Timers,
  Visualizer,
  Computers,
  Control,
  Bluetooth,
  Gamepad,
  Media,
  Screen,
  Audio,
  Notifications,
  Ha,
  Binds,
  Addons,
  Settings,
  Theme,
};

inline constexpr std::size_t kPageCount = 17;

// All pages in index order.
const std::array<Page, kPageCount>& all_pages();

// The stored id ("home", "ha", ...): DeckConfig.last_page, --page, the page
// action of binds and tiles, and the toolkit ids of the page areas.
std::string_view page_id(Page page);

// A Russian and English pair, handed to tr() by the callers.
struct TextPair {
  std::string_view ru;
  std::string_view en;
};
TextPair page_title_pair(Page page);

// Trimmed, ASCII letters lower-cased, then matched exactly against the alias
// table; anything else (the empty text and "home" included) is home.
Page parse_page_name(std::string_view text);

// The order of the pager, shoulder buttons, swipes and the navigation bar.
// Empty `names` gives the default order; otherwise each name is parsed and
// only its first occurrence kept.
std::vector<Page> default_nav_order();
std::vector<Page> build_nav_order(const std::vector<std::string>& names);

// Position of a page in the default order (theme comes before settings).
int default_nav_position(Page page);

// The page `step` places after `current` in `order`, wrapping at both ends;
// none when `current` is not in the order (or the order is empty).
std::optional<Page> adjacent_in_order(const std::vector<Page>& order, Page current, int step);

// The outgoing page of the last change, drawn while it slides away.
struct PageGhost {
  std::uint64_t serial = 0;  // page_serial before the change
  float dir = 1.0f;
  Page page = Page::Home;
  TimePoint at{};
};

// Fields of the application state that belong to page routing.
struct NavState {
  Page page = Page::Home;
  std::uint64_t page_serial = 1;
  TimePoint page_changed_at{};
  float slide_dir = 1.0f;
  std::optional<PageGhost> page_ghost;
  bool slide_quiet = false;
  // The fullscreen stages: any page change leaves them.
  bool fullscreen_clock = false;
  bool fullscreen_visualizer = false;
};

// Which sound cue a page change asks for.
enum class NavCue : std::uint8_t { Navigate, Back };

struct NavEnv {
  TimePoint now{};
  bool animations = true;      // the installed theme's switch
  bool bind_editor_open = false;
};

// What the caller must do after go_to_page changed the page: store the id in
// DeckConfig.last_page and save, play the cue, and back-date the polls.
struct PageChange {
  bool changed = false;
  std::optional<NavCue> cue;
  bool refresh_media = false;  // back-date the media poll by 5 s
  bool refresh_ha = false;     // back-date the Home Assistant poll by 60 s
};

// The page change. Closes the fullscreen stages even when `target` is the
// current page; then nothing else happens in that case.
PageChange go_to_page(NavState& nav, Page target, const NavEnv& env);

// The first applicable step of the back chain.
enum class BackStep : std::uint8_t {
  CloseControlCentre,
  CloseVisualizer,
  CloseClock,
  LeaveScreenFullView,
  HideKeyboard,
  CancelCapture,
  CloseBindEditor,
  GoHome,
  Nothing,
};

struct BackInputs {
  bool cc_open = false;
  bool fullscreen_visualizer = false;
  bool fullscreen_clock = false;
  bool screen_full_view = false;
  bool keyboard_open = false;
  bool capture_mode = false;
  bool bind_editor_open = false;
  Page page = Page::Home;
};

BackStep back_step(const BackInputs& in);

// ---- on the application state ----

// The title in the interface language.
std::string page_title(Page page, UiLang lang);
// The navigation order of the settings' style section.
std::vector<Page> nav_order(const DeckApp& app);
std::optional<Page> adjacent_page(const DeckApp& app, int step);
// The page change on the whole state is open_page, the back action
// handle_back (app/deck_app.hpp).

// Sound cue words shared by the callers ("navigate" forward, "back" backward).
inline NavCue cue_for_direction(float dir) { return dir > 0 ? NavCue::Navigate : NavCue::Back; }

}  // namespace vtl
