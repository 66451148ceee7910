/*
 * Holds the page tables and the decisions about moving between pages. Lookups index kPages by the
 * enum value, and names from the settings pass through parse_page_name into build_nav_order, whose
 * result adjacent_in_order searches for a neighbour. go_to_page updates the NavState it is given
 * and reports the remaining effects in a PageChange, while back_step only names a step, so the
 * caller has to carry these out. The last two functions feed this logic from the application
 * state.
 */
#include "app/pages.hpp"

#include "app/deck_app.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

struct PageInfo {
  Page page;
  std::string_view id;
  TextPair title;
};

// Rows must stand in the order of the enum, because index_of(page) is the row number; swapping two
// rows would give both pages the wrong id and title.
constexpr std::array<PageInfo, kPageCount> kPages{{
    {Page::Home, "home", {"домой", "home"}},
    {Page::Clock, "clock", {"часы", "clock"}},
    {Page::Timers, "timers", {"таймеры", "timers"}},
    {Page::Visualizer, "visualizer", {"визуализатор", "visualizer"}},
    {Page::Computers, "computers", {"компьютеры", "computers"}},
    {Page::Control, "control", {"пульт", "control"}},
    {Page::Bluetooth, "bluetooth", {"bluetooth", "bluetooth"}},
    {Page::Gamepad, "gamepad", {"геймпад", "gamepad"}},
    {Page::Media, "media", {"медиа", "media"}},
    {Page::Screen, "screen", {"экран", "screen"}},
    {Page::Audio, "audio", {"звук", "audio"}},
    {Page::Notifications, "notifications", {"уведомления", "alerts"}},
    {Page::Ha, "ha", {"home assistant", "home assistant"}},
    {Page::Binds, "binds", {"бинды", "binds"}},
    {Page::Addons, "addons", {"аддоны", "addons"}},
    {Page::Settings, "settings", {"настройки", "settings"}},
    {Page::Theme, "theme", {"вид", "look"}},
}};

struct Alias {
  std::string_view name;
  Page page;
};

// Names here must be in lower case, since the input is lowered before it is compared. Several
// names may lead to one page.
constexpr Alias kAliases[] = {
    {"clock", Page::Clock},           {"time", Page::Clock},
    {"watch", Page::Clock},           {"timers", Page::Timers},
    {"timer", Page::Timers},          {"pomodoro", Page::Timers},
    {"stopwatch", Page::Timers},      {"visualizer", Page::Visualizer},
    {"viz", Page::Visualizer},        {"computers", Page::Computers},
    {"pc", Page::Computers},          {"control", Page::Control},
    {"pult", Page::Control},          {"power", Page::Control},
    {"bluetooth", Page::Bluetooth},   {"bt", Page::Bluetooth},
    {"headphones", Page::Bluetooth},  {"gamepad", Page::Gamepad},
    {"media", Page::Media},           {"music", Page::Media},
    {"screen", Page::Screen},         {"stream", Page::Screen},
    {"audio", Page::Audio},           {"sound", Page::Audio},
    {"notifications", Page::Notifications},
    {"ha", Page::Ha},                 {"homeassistant", Page::Ha},
    {"binds", Page::Binds},           {"addons", Page::Addons},
    {"addon", Page::Addons},          {"plugins", Page::Addons},
    {"settings", Page::Settings},     {"theme", Page::Theme},
    {"look", Page::Theme},            {"appearance", Page::Theme},
};

std::size_t index_of(Page p) { return static_cast<std::size_t>(p); }

}  // namespace

const std::array<Page, kPageCount>& all_pages() {
  // Built once, on the first call; later calls return the same array.
  static const std::array<Page, kPageCount> pages = [] {
    std::array<Page, kPageCount> out{};
    for (std::size_t i = 0; i < kPageCount; ++i) out[i] = kPages[i].page;
    return out;
  }();
  return pages;
}

std::string_view page_id(Page page) { return kPages[index_of(page)].id; }

TextPair page_title_pair(Page page) { return kPages[index_of(page)].title; }

Page parse_page_name(std::string_view text) {
  const std::string name = ascii_lower(trim(text));
  for (const Alias& a : kAliases)
    if (a.name == name) return a.page;
  return Page::Home;
}

int default_nav_position(Page page) {
  // The default order only swaps the last two pages.
  switch (page) {
    // Settings has index 15 and Theme 16, so each takes the other's place: Theme stands at 15 and
    // Settings at 16.
    case Page::Settings: return static_cast<int>(index_of(Page::Theme));
    case Page::Theme: return static_cast<int>(index_of(Page::Settings));
    default: return static_cast<int>(index_of(page));
  }
}

std::vector<Page> default_nav_order() {
  std::vector<Page> order(kPageCount);
  // The positions are a permutation of 0..16, so each slot is written exactly once.
  for (Page p : all_pages()) order[static_cast<std::size_t>(default_nav_position(p))] = p;
  return order;
}

std::vector<Page> build_nav_order(const std::vector<std::string>& names) {
  if (names.empty()) return default_nav_order();
  std::vector<Page> order;
  std::array<bool, kPageCount> seen{};
  for (const std::string& name : names) {
    // An unknown name parses as home, so {"clock", "bogus", "home"} gives Clock, Home, the second
    // home being dropped as seen. A list that is not empty therefore yields at least one page.
    Page p = parse_page_name(name);
    if (seen[index_of(p)]) continue;
    seen[index_of(p)] = true;
    order.push_back(p);
  }
  return order;
}

std::optional<Page> adjacent_in_order(const std::vector<Page>& order, Page current, int step) {
  const long n = static_cast<long>(order.size());
  for (long i = 0; i < n; ++i) {
    if (order[static_cast<std::size_t>(i)] != current) continue;
    // The remainder keeps the sign of i + step, so n is added before the second one: with 17
    // pages, i = 0 and step = -1 give (-1 + 17) % 17 = 16. An empty order never enters the loop,
    // so n is not 0 here.
    long j = ((i + step) % n + n) % n;
    return order[static_cast<std::size_t>(j)];
  }
  return std::nullopt;
}

PageChange go_to_page(NavState& nav, Page target, const NavEnv& env) {
  nav.fullscreen_clock = false;
  nav.fullscreen_visualizer = false;
  PageChange change;
  if (target == nav.page) return change;
  // Taken before nav.page is overwritten. The direction follows the default order, whatever order
  // the settings give: Settings (16) to Theme (15) is backward, although Theme has the higher enum
  // value.
  nav.slide_dir = default_nav_position(target) > default_nav_position(nav.page) ? 1.0f : -1.0f;
  // The ghost records the old page and serial, so it has to be made before both are replaced
  // below.
  if (env.animations && !nav.slide_quiet && !env.bind_editor_open)
    nav.page_ghost = PageGhost{nav.page_serial, nav.slide_dir, nav.page, env.now};
  nav.page_changed_at = env.now;
  nav.page = target;
  nav.page_serial += 1;
  change.changed = true;
  if (!nav.slide_quiet) change.cue = cue_for_direction(nav.slide_dir);
  change.refresh_media = target == Page::Media;
  change.refresh_ha = target == Page::Ha;
  return change;
}

// The order of the tests is the priority. With the keyboard and the bind editor both open, the
// result is HideKeyboard, and the editor's turn comes only once the caller has cleared the
// keyboard flag.
BackStep back_step(const BackInputs& in) {
  if (in.cc_open) return BackStep::CloseControlCentre;
  if (in.fullscreen_visualizer) return BackStep::CloseVisualizer;
  if (in.fullscreen_clock) return BackStep::CloseClock;
  if (in.screen_full_view) return BackStep::LeaveScreenFullView;
  if (in.keyboard_open) return BackStep::HideKeyboard;
  if (in.capture_mode) return BackStep::CancelCapture;
  if (in.bind_editor_open) return BackStep::CloseBindEditor;
  if (in.page != Page::Home) return BackStep::GoHome;
  return BackStep::Nothing;
}

std::string page_title(Page page, UiLang lang) {
  const TextPair t = page_title_pair(page);
  // The table's views point into string literals, so they end in a zero.
  return tr(lang, t.ru.data(), t.en.data());
}

std::vector<Page> nav_order(const DeckApp& app) { return build_nav_order(app.config.style.pages); }

// The order is built anew from the settings at each call, so an edit there counts at once. The
// result is none when the current page was left out of it.
std::optional<Page> adjacent_page(const DeckApp& app, int step) {
  return adjacent_in_order(nav_order(app), app.nav.page, step);
}

}  // namespace vtl
