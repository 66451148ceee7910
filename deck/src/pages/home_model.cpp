/*
 * Turns the app's state into plain data for the dashboard without drawing anything: cards with
 * their texts, badges and colours, the measures of the grid, the input warning and the newest
 * notification lines. Page cards are built in a fixed order and filtered by the configured list,
 * while addon tiles are built from the enabled addons and then given their keys. The column count
 * is worked out first, since both the card width and the row sizes depend on it. Missing status,
 * blank icons and out-of-range numbers fall back to fixed values.
 */
#include "pages/home_model.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "addons/addons_page_model.hpp"
#include "input/device_rules.hpp"
#include "link/active_computer.hpp"
#include "link/computer_link.hpp"
#include "notifications/notification_cards.hpp"
#include "notifications/notifications.hpp"
#include "theme/widgets.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

std::string glyph(char32_t cp) {
  std::string s;
  append_utf8(s, cp);
  return s;
}

// Whole, non-negative, saturating: NaN is 0, anything past the range its end.
std::uint64_t whole_u64(double v) {
  // Written as a negation because NaN fails every comparison: `v <= 0` would let it through to the
  // cast.
  if (!(v > 0)) return 0;
  // The bound is 2^64, which a double holds exactly, unlike the largest 64-bit integer. Casting a
  // value at or above it would be undefined.
  if (v >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(std::floor(v));
}

std::string two_digits(std::uint64_t n) {
  std::string out = n < 10 ? "0" : "";
  return out.append(std::to_string(n));
}

}  // namespace

// An empty list means no choice was made and shows every card. Once it has an entry, only exact
// ids listed there pass.
bool home_card_shown(const std::vector<std::string>& home_tiles, std::string_view id) {
  return home_tiles.empty() || std::find(home_tiles.begin(), home_tiles.end(), id) != home_tiles.end();
}

std::string timer_clock_text(double seconds, bool tenths) {
  const double s = std::isnan(seconds) || seconds < 0 ? 0.0 : seconds;
  const std::uint64_t hours = whole_u64(s / 3600.0);
  const std::uint64_t minutes = whole_u64(std::fmod(s, 3600.0) / 60.0);
  const std::uint64_t secs = whole_u64(std::fmod(s, 60.0));
  if (hours > 0) return std::to_string(hours) + ":" + two_digits(minutes) + ":" + two_digits(secs);
  std::string out = two_digits(minutes) + ":" + two_digits(secs);
  if (tenths) out.append(".").append(std::to_string(whole_u64(std::fmod(10.0 * s, 10.0))));
  return out;
}

// Gives one line even if several timers run: the countdown wins over the pomodoro, and that over
// the stopwatch. Only the stopwatch shows tenths. Nullopt means nothing is running, which also
// dims the timers card.
std::optional<std::string> running_timer_text(const TimersState& t, UiLang lang) {
  auto line = [](const char* label, const std::string& time) { return std::string(label) + " · " + time; };
  if (t.countdown.running)
    return line(tr(lang, "отсчёт", "countdown"), timer_clock_text(t.countdown.remaining, false));
  if (t.pomodoro.running) {
    // A phase added to the enum needs a case below, because `line` builds a string from this
    // pointer and must not get null.
    const char* label = nullptr;
    switch (t.pomodoro.phase) {
      case PomodoroPhase::Work: label = tr(lang, "работа", "work"); break;
      case PomodoroPhase::ShortBreak: label = tr(lang, "перерыв", "break"); break;
      case PomodoroPhase::LongBreak: label = tr(lang, "длинный перерыв", "long break"); break;
    }
    return line(label, timer_clock_text(t.pomodoro.remaining, false));
  }
  if (t.stopwatch.running) return line(tr(lang, "секундомер", "stopwatch"), timer_clock_text(t.stopwatch.elapsed, true));
  return std::nullopt;
}

std::vector<HomeCard> home_page_cards(const DeckApp& app, const Palette& p) {
  const UiLang lang = app.lang;
  const std::optional<DaemonStatus>& status = app.link.computer_status;
  // Without a held status this is a default MonitorStatus, so the screen card needs no separate
  // check for a missing computer.
  const MonitorStatus monitor = status ? status->monitor : MonitorStatus{};
  std::vector<HomeCard> out;
  // Drops cards that are not in the configured list and sets target and key for the rest. That is
  // why the lists passed in below stop at the stagger value; they are filled by position and must
  // follow HomeCard's field order.
  auto add = [&](std::string_view id, Page page, HomeCard card) {
    if (!home_card_shown(app.config.style.home_tiles, id)) return;
    card.target = page;
    card.key = id;
    out.push_back(std::move(card));
  };

  {
    const bool live = app.link.pad_live;
    // Streaming comes first, then the name of a connected pad, then the virtual pad as the
    // fallback.
    std::string subtitle = live                   ? tr(lang, "передаётся на пк", "streaming to the PC")
                           : app.gamepad.active_pad ? app.gamepad.active_pad->name
                                                  : tr(lang, "виртуальный пад", "virtual pad");
    add("gamepad", Page::Gamepad,
        {tr(lang, "геймпад", "gamepad"), std::move(subtitle), glyph(0xEA28),
         live ? std::string("live") : std::string(tr(lang, "выкл", "off")), p.accent, live ? p.good : p.faint, !live,
         0});
  }
  {
    const bool on = monitor.running;
    add("screen", Page::Screen,
        {tr(lang, "экран", "screen"),
         on ? std::to_string(monitor.width) + "×" + std::to_string(monitor.height) + " · " + monitor.backend_label
            : std::string(tr(lang, "дополнительный монитор", "extra monitor")),
         glyph(0xEF5B), std::string(on ? "live" : "off"), rgb(0x3d, 0xd6, 0xcf), on ? p.good : p.faint, !on, 1});
  }
  {
    // The newest notification is at the back. The badge comes from the unread count, but the
    // subtitle and the dimming come from the live list, so a card can be bright and have no badge.
    const auto& live = app.notes.live;
    const std::uint32_t unread = app.notes.unread_count;
    add("notifications", Page::Notifications,
        {tr(lang, "уведомления", "notifications"),
         live.empty() ? std::string(tr(lang, "тихо", "all quiet")) : ellipsize(live.back().summary, 34),
         glyph(0xE7F5), unread > 0 ? std::optional<std::string>(std::to_string(unread)) : std::nullopt,
         rgb(0xff, 0x6f, 0xb5), p.warn, live.empty(), 2});
  }
  {
    const auto timer = running_timer_text(app.timers, lang);
    add("timers", Page::Timers,
        {tr(lang, "таймеры", "timers"),
         timer ? *timer : std::string(tr(lang, "отсчёт, секундомер и помодоро", "countdown, stopwatch and pomodoro")),
         glyph(0xE425), timer ? std::optional<std::string>(tr(lang, "идёт", "running")) : std::nullopt,
         rgb(0xff, 0xb3, 0x4d), p.accent, !timer, 2.5f});
  }
  {
    std::string subtitle = tr(lang, "умный дом", "smart home");
    // Connected is tested before configured so that the entity count wins when both hold. The
    // dimming below looks at configured alone.
    if (status && status->ha.connected)
      subtitle = std::to_string(status->ha.entities) + " " + tr(lang, "сущностей", "entities");
    else if (status && status->ha.configured)
      subtitle = tr(lang, "настроен", "configured");
    add("ha", Page::Ha,
        {tr(lang, "home assistant", "home assistant"), std::move(subtitle), glyph(0xE283), std::nullopt, p.warn,
         p.accent, !status || !status->ha.configured, 3});
  }
  {
    const std::size_t n = app.config.binds.size();
    add("binds", Page::Binds,
        {tr(lang, "бинды", "binds"),
         std::to_string(n) + " " + tr(lang, "штук", "total") + " · " +
             tr(lang, "кнопки и жесты", "buttons and gestures"),
         glyph(0xE312), std::nullopt, rgb(0xb9, 0xe0, 0x5a), p.warn, n == 0, 4});
  }
  add("control", Page::Control,
      {tr(lang, "пульт", "control"), tr(lang, "питание и приложения пк", "pc power and applications"),
       glyph(0xF8C7), std::nullopt, rgb(0xa9, 0x8b, 0xff), p.accent, !status, 4.5f});
  add("bluetooth", Page::Bluetooth,
      {tr(lang, "bluetooth", "bluetooth"), tr(lang, "наушники и устройства пк", "headphones and pc devices"),
       glyph(0xE1A7), std::nullopt, rgb(0x53, 0x8b, 0xff), p.accent, !app.bt.status || !app.bt.status->available,
       4.7f});
  add("computers", Page::Computers,
      {tr(lang, "компьютеры", "computers"),
       std::to_string(app.config.hosts.size()) + " · " + active_computer_name(app), glyph(0xE326), std::nullopt,
       rgb(0x5b, 0x9b, 0xff), p.good, false, 5});
  return out;
}

// An accent that does not parse takes the palette's, and a blank icon takes a default glyph.
// Stagger starts at 6, past the 5 of the last page card, so addon tiles appear after the page
// cards. The key is left empty here; the overload below fills it.
std::vector<HomeCard> addon_tile_cards(const std::vector<EnabledAddonTile>& tiles, const Palette& p) {
  std::vector<HomeCard> out;
  out.reserve(tiles.size());
  float stagger = 6;
  for (const EnabledAddonTile& t : tiles) {
    const Colour accent = parse_css_colour(t.tile.accent).value_or(p.accent);
    out.push_back({t.tile.title, t.tile.subtitle, is_blank(t.tile.icon) ? glyph(0xE87B) : t.tile.icon,
                   t.addon_name, accent, accent, false, stagger, t.action});
    stagger += 1;
  }
  return out;
}

std::vector<HomeCard> addon_tile_cards(const std::vector<InstalledAddon>& listing, const AddonsCfg& addons,
                                       const Palette& p) {
  std::vector<HomeCard> out = addon_tile_cards(enabled_addon_tiles(listing, addons), p);
  // The tiles come addon by addon in listing order, each addon's in manifest
  // order: the keys follow the same walk.
  auto card = out.begin();
  for (const InstalledAddon& a : listing) {
    // Disabled addons gave no cards, so they are skipped without moving `card`; otherwise the
    // later keys would land on the wrong tiles.
    if (!addon_enabled(addons, a.manifest.id)) continue;
    const std::string folder = a.folder.filename().string();
    // Both counters move together, and the walk stops if the cards run out. An addon in folder
    // "demo" with two tiles gets "addon/demo/0" and "addon/demo/1".
    for (std::size_t n = 0; n < a.manifest.deck.tiles.size() && card != out.end(); ++n, ++card)
      card->key = "addon/" + folder + "/" + std::to_string(n);
  }
  return out;
}

// A handheld ignores the setting and starts from 3; elsewhere 0 becomes 1 and 9 becomes 4. Below a
// width of 620 the result is capped at 2, so a handheld at 600 gets 2 while a setting of 1 stays
// 1.
std::uint32_t home_columns(std::uint32_t tile_columns, bool handheld, float width) {
  std::uint32_t c = handheld ? 3 : std::clamp<std::uint32_t>(tile_columns, 1, 4);
  if (width < 620.0f) c = std::min<std::uint32_t>(c, 2);
  return c;
}

// Takes the gaps between cards off the width and shares the rest equally. Zero columns count as
// one, which avoids dividing by zero. The floor of 140 wins over fitting: two columns in a width
// of 200 come out wider than the space.
float home_card_width(float width, std::uint32_t columns) {
  const float c = static_cast<float>(std::max<std::uint32_t>(columns, 1));
  return std::max((width - kHomeGap * (c - 1)) / c, 140.0f);
}

float home_card_height(float tile_height) { return std::clamp(tile_height, 120.0f, 300.0f); }

std::vector<std::size_t> home_row_sizes(std::size_t cards, std::uint32_t columns) {
  const std::size_t c = std::max<std::uint32_t>(columns, 1);
  std::vector<std::size_t> rows;
  // Subtracting the smaller of the two keeps the unsigned `left` from wrapping below zero. Ten
  // cards in four columns give 4, 4, 2; no cards give no rows.
  for (std::size_t left = cards; left > 0; left -= std::min(left, c)) rows.push_back(std::min(left, c));
  return rows;
}

// Each stagger step delays the start by 0.035 s, and the appearing takes 0.3 s. With a stagger of
// 2 it starts at 0.07 s, is half done at 0.22 s and complete at 0.37 s. With animations off it is
// 1 at once, so the row asks for no repaints.
float home_appear_progress(bool animations, double seconds, float stagger) {
  if (!animations) return 1.0f;
  const double t = seconds > 0 ? seconds : 0.0;
  return static_cast<float>(std::clamp((t - 0.035 * stagger) / 0.3, 0.0, 1.0));
}

std::optional<std::vector<std::string>> home_input_warning(UiLang lang, const std::vector<std::string>& device_names,
                                                           const std::vector<std::string>& status_codes) {
  // One readable device is enough to suppress the warning, whatever the status codes say. Without
  // a device the result has a value even if there are no codes.
  if (!device_names.empty()) return std::nullopt;
  std::vector<std::string> lines;
  lines.reserve(status_codes.size());
  for (const std::string& code : status_codes) lines.push_back(input_status_text(lang, code));
  return lines;
}

std::vector<HomeNoteLine> home_note_lines(const std::vector<Notification>& live, const Palette& p) {
  std::vector<HomeNoteLine> out;
  const std::size_t n = std::min<std::size_t>(live.size(), 3);
  for (std::size_t i = 0; i < n; ++i) {
    // Walks back from the end, newest first: with five live notifications it takes indexes 4, 3
    // and 2. As `i` stays below the list's size, the index cannot wrap.
    const Notification& note = live[live.size() - 1 - i];
    out.push_back(
        {note.id, urgency_colour(p, note.urgency), notification_source_text(note.app, 40), note.summary, note.ts});
  }
  return out;
}

}  // namespace vtl
