// The home dashboard's decisions without a window: the cards by state, the
// grid geometry, the timer text, the appear animation, the addon tiles and
// the newest notification lines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pages/home_model.hpp"
#include "support/deck_app_fixture.hpp"
#include "theme/palette.hpp"

namespace vtl {
namespace {

using test::AppFixture;

// "title|subtitle|badge|dimmed" per card, enough to compare a whole grid.
std::vector<std::string> summary(const std::vector<HomeCard>& cards) {
  // A card without a badge is written as "-", which keeps it apart from a card whose badge is an
  // empty string.
  std::vector<std::string> out;
  for (const HomeCard& c : cards)
    out.push_back(c.title + "|" + c.subtitle + "|" + c.badge.value_or("-") + "|" + (c.dimmed ? "dim" : "on"));
  return out;
}

// The time follows from the id, so a higher id is also newer: id 3 gives 3000, the value the note
// line test expects.
Notification note(std::uint64_t id, std::string app, std::string summary, std::uint8_t urgency = 0) {
  Notification n;
  n.id = id;
  n.app = std::move(app);
  n.summary = std::move(summary);
  n.urgency = urgency;
  n.ts = 1000 * id;
  return n;
}

// Turns on what the cards look at, for the "live" rows. The countdown and the stopwatch both run,
// so the expected timer line also shows that the countdown goes first.
void make_live(DeckApp& app) {
  app.link.pad_live = true;
  DaemonStatus s;
  s.monitor.running = true;
  s.monitor.width = 2560;
  s.monitor.height = 1440;
  s.monitor.backend_label = "kms";
  s.ha.configured = true;
  s.ha.connected = true;
  s.ha.entities = 42;
  app.link.computer_status = s;
  // The last entry is the newest and supplies the card's subtitle. It is cut to 34 characters with
  // the ellipsis counted: 33 are kept, up to "past thi".
  app.notes.live = {note(1, "mail", "old"), note(2, "chat", "a summary that runs well past thirty-four characters")};
  app.notes.unread_count = 12;
  app.timers.countdown.running = true;
  // Shown as 01:15, because the fraction is dropped and not rounded up to 01:16.
  app.timers.countdown.remaining = 75.9;
  app.timers.stopwatch.running = true;
  app.config.binds.resize(3);
  app.bt.status = BluetoothStatus{};
  // A bluetooth status alone is not enough. Without an available adapter the card stays dim, as
  // the test of the states in between checks.
  app.bt.status->available = true;
}

TEST(HomeCards, ByStateInBothLanguages) {
  struct Case {
    UiLang lang;
    bool live;
    std::vector<std::string> want;
  } cases[] = {
      {UiLang::English,
       false,
       {"gamepad|virtual pad|off|dim", "screen|extra monitor|off|dim", "notifications|all quiet|-|dim",
        "timers|countdown, stopwatch and pomodoro|-|dim", "home assistant|smart home|-|dim",
        "binds|0 total · buttons and gestures|-|dim", "control|pc power and applications|-|dim",
        "bluetooth|headphones and pc devices|-|dim", "computers|1 · desk|-|on"}},
      {UiLang::Russian,
       false,
       {"геймпад|виртуальный пад|выкл|dim", "экран|дополнительный монитор|off|dim", "уведомления|тихо|-|dim",
        "таймеры|отсчёт, секундомер и помодоро|-|dim", "home assistant|умный дом|-|dim",
        "бинды|0 штук · кнопки и жесты|-|dim", "пульт|питание и приложения пк|-|dim",
        "bluetooth|наушники и устройства пк|-|dim", "компьютеры|1 · desk|-|on"}},
      {UiLang::English,
       true,
       {"gamepad|streaming to the PC|live|on", "screen|2560×1440 · kms|live|on",
        "notifications|a summary that runs well past thi…|12|on", "timers|countdown · 01:15|running|on",
        "home assistant|42 entities|-|on", "binds|3 total · buttons and gestures|-|on",
        "control|pc power and applications|-|on", "bluetooth|headphones and pc devices|-|on",
        "computers|1 · desk|-|on"}},
      {UiLang::Russian,
       true,
       {"геймпад|передаётся на пк|live|on", "экран|2560×1440 · kms|live|on",
        "уведомления|a summary that runs well past thi…|12|on", "таймеры|отсчёт · 01:15|идёт|on",
        "home assistant|42 сущностей|-|on", "бинды|3 штук · кнопки и жесты|-|on",
        "пульт|питание и приложения пк|-|on", "bluetooth|наушники и устройства пк|-|on",
        "компьютеры|1 · desk|-|on"}},
  };
  const Palette p = default_dark_palette();
  for (const auto& c : cases) {
    // A new app for each case, because make_live() has no way back to the idle state.
    AppFixture f;
    f.app.lang = c.lang;
    if (c.live) make_live(f.app);
    const auto cards = home_page_cards(f.app, p);
    EXPECT_EQ(summary(cards), c.want) << static_cast<int>(c.lang) << " live " << c.live;
    // Stops before the indexed checks below, which would read past the end of a shorter list.
    ASSERT_EQ(cards.size(), 9u);
    EXPECT_EQ(cards[0].badge_colour, c.live ? p.good : p.faint);
    EXPECT_EQ(cards[1].badge_colour, c.live ? p.good : p.faint);
    EXPECT_EQ(std::get<Page>(cards[8].target), Page::Computers);
  }
}

TEST(HomeCards, InBetweenStates) {
  const Palette p = default_dark_palette();
  AppFixture f;
  f.app.lang = UiLang::English;
  // A pad is chosen but not live: its name replaces the subtitle, while the badge stays off and
  // the card dim.
  f.app.gamepad.active_pad = DeckPad{"pad1", "Deck pad"};
  // A default status is enough to light the control card, which needs no more than a held status.
  // The home assistant card also needs ha.configured, which is set further down.
  f.app.link.computer_status = DaemonStatus{};
  f.app.bt.status = BluetoothStatus{};  // reported, but no adapter
  // The 90 seconds left come out as 01:30. The stopwatch runs as well, so the expected line shows
  // that the pomodoro goes before it.
  f.app.timers.pomodoro = {1500, 90, 0, PomodoroPhase::LongBreak, true, false};
  f.app.timers.stopwatch.running = true;
  auto cards = summary(home_page_cards(f.app, p));
  EXPECT_EQ(cards[0], "gamepad|Deck pad|off|dim");
  EXPECT_EQ(cards[3], "timers|long break · 01:30|running|on");
  EXPECT_EQ(cards[4], "home assistant|smart home|-|dim");
  EXPECT_EQ(cards[6], "control|pc power and applications|-|on");  // a status is held
  EXPECT_EQ(cards[7], "bluetooth|headphones and pc devices|-|dim");

  f.app.link.computer_status->ha.configured = true;
  // With the pomodoro stopped, the stopwatch that was running all along takes the line, and it is
  // written with tenths.
  f.app.timers.pomodoro.running = false;
  cards = summary(home_page_cards(f.app, p));
  EXPECT_EQ(cards[3], "timers|stopwatch · 00:00.0|running|on");
  EXPECT_EQ(cards[4], "home assistant|configured|-|on");
}

TEST(HomeCards, FilterIsExactBytes) {
  struct Case {
    std::vector<std::string> tiles;
    std::vector<std::string> want_titles;
  } cases[] = {
      {{}, {"gamepad", "screen", "notifications", "timers", "home assistant", "binds", "control", "bluetooth",
            "computers"}},
      {{"timers"}, {"timers"}},
      {{"Gamepad", " gamepad", "gamepad "}, {}},
      {{"computers", "nonsense", "gamepad"}, {"gamepad", "computers"}},  // table order, not list order
  };
  for (const auto& c : cases) {
    AppFixture f;
    f.app.lang = UiLang::English;
    // An empty list means no filter, so the nine cards stay. Otherwise a name must match byte for
    // byte: "Gamepad" and " gamepad" select nothing, and an unknown name is passed over without
    // spoiling the others.
    f.app.config.style.home_tiles = c.tiles;
    std::vector<std::string> titles;
    for (const HomeCard& card : home_page_cards(f.app, default_dark_palette())) titles.push_back(card.title);
    EXPECT_EQ(titles, c.want_titles);
  }
}

TEST(HomeGrid, ColumnsSizesAndRows) {
  struct Columns {
    std::uint32_t tile_columns;
    bool handheld;
    float width;
    // The wish is held between 1 and 4, so 0 gives 1 and 7 gives 4. A handheld gets 3 at width
    // 1000 even when 1 is asked for. Below a width of 620 the count is at most 2, so 4 wished
    // columns give 2 at 619 and 4 at 620, while a single column stays single.
    std::uint32_t want;
  } columns[] = {{0, false, 1000, 1}, {7, false, 1000, 4}, {2, false, 1000, 2}, {1, true, 1000, 3},
                 {4, true, 600, 2},   {4, false, 619, 2},  {4, false, 620, 4},  {1, false, 600, 1}};
  for (const auto& c : columns)
    EXPECT_EQ(home_columns(c.tile_columns, c.handheld, c.width), c.want) << c.tile_columns << " " << c.width;

  // The gaps between cards are 14 pixels: (1000 - 2 * 14) / 3 = 324. For 250 and two columns the
  // same sum gives 118, which is raised to the smallest width, 140.
  EXPECT_FLOAT_EQ(home_card_width(1000, 3), 324);
  EXPECT_FLOAT_EQ(home_card_width(250, 2), 140);
  // Heights are held between 120 and 300, and a value inside that range, such as 176, passes
  // unchanged.
  EXPECT_FLOAT_EQ(home_card_height(100), 120);
  EXPECT_FLOAT_EQ(home_card_height(500), 300);
  EXPECT_FLOAT_EQ(home_card_height(176), 176);

  // Rows are filled from the front and the last one takes the rest. An exact fit must not add an
  // empty row, and no cards means no rows.
  EXPECT_EQ(home_row_sizes(10, 3), (std::vector<std::size_t>{3, 3, 3, 1}));
  EXPECT_EQ(home_row_sizes(9, 3), (std::vector<std::size_t>{3, 3, 3}));
  EXPECT_TRUE(home_row_sizes(0, 3).empty());
}

TEST(HomeTimerText, ClockForms) {
  // Times are cut, not rounded: 59.99 gives 00:59.9. From an hour on, the tenths are left out even
  // when asked for: 3725 is 1 h, 2 min and 5 s either way. Negative and NaN input count as zero,
  // and infinity stops at the largest 64-bit hour count instead of overflowing.
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double seconds;
    bool tenths;
    const char* want;
  } cases[] = {
      {75.9, false, "01:15"},
      {75.94, true, "01:15.9"},
      {3725, false, "1:02:05"},
      {3725, true, "1:02:05"},
      {59.99, true, "00:59.9"},
      {-5, false, "00:00"},
      {std::nan(""), true, "00:00.0"},
      {inf, false, "18446744073709551615:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(timer_clock_text(c.seconds, c.tenths), c.want) << c.seconds;
}

TEST(HomeAppear, ProgressOverTime) {
  // The rows fit a delay of 0.035 s per stagger step, then a linear rise over 0.3 s. With stagger
  // 6 the delay is 0.21 s, so progress is 0 at 0.21 and 1 at 0.51. With stagger 5 the end falls at
  // 0.175 + 0.3 = 0.475. Time before the start gives 0, and with animations off the result is 1 at
  // once.
  struct Case {
    bool animations;
    double seconds;
    float stagger;
    float want;
  } cases[] = {
      {true, 0.3, 0, 1.0f},   {true, 0.15, 0, 0.5f},  {true, 0.51, 6, 1.0f}, {true, 0.21, 6, 0.0f},
      {true, 0.475, 5, 1.0f}, {true, -2.0, 0, 0.0f},  {false, 0.0, 9, 1.0f},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(home_appear_progress(c.animations, c.seconds, c.stagger), c.want, 1e-5)
        << c.seconds << " stagger " << c.stagger;
  // Just before the end: (0.5 - 0.21) / 0.3 is about 0.97, so the card must not yet count as fully
  // shown.
  EXPECT_LT(home_appear_progress(true, 0.5, 6), 1.0f);
}

TEST(HomeAddonTiles, GlyphAccentBadgeAndStagger) {
  const Palette p = default_dark_palette();
  // The first field is the addon's name, which becomes the badge. An empty or blank glyph falls
  // back to the default one, and an accent that does not parse falls back to the palette's. An
  // empty name still gives a badge, holding an empty string.
  const std::vector<EnabledAddonTile> tiles = {
      {"Lights", {"a", "s", "", "#ff0000", Action::Page{"clock"}}, Action::Page{"clock"}},
      {"", {"b", "", "  ", "not a colour", Action::None{}}, Action::None{}},
      {"Lights", {"c", "", " x", "", Action::None{}}, Action::None{}},
  };
  const auto cards = addon_tile_cards(tiles, p);
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards[0].glyph, "\uE87B");
  EXPECT_EQ(cards[1].glyph, "\uE87B");
  EXPECT_EQ(cards[2].glyph, " x");  // kept as written
  EXPECT_EQ(cards[0].accent, rgb(255, 0, 0));
  EXPECT_EQ(cards[0].badge_colour, rgb(255, 0, 0));
  EXPECT_EQ(cards[1].accent, p.accent);
  EXPECT_EQ(cards[1].badge, std::optional<std::string>(""));
  EXPECT_EQ(cards[0].badge, std::optional<std::string>("Lights"));
  // Addon tiles start at stagger 6 and go up by one, so they appear one after another.
  EXPECT_EQ((std::vector<float>{cards[0].stagger, cards[1].stagger, cards[2].stagger}),
            (std::vector<float>{6, 7, 8}));
  EXPECT_FALSE(cards[0].dimmed);
  EXPECT_EQ(std::get<Action>(cards[0].target), Action(Action::Page{"clock"}));
}

// Each tile is its addon folder's and its place there: two folders of one
// addon id keep apart, a disabled addon between them moves no key.
TEST(HomeAddonTiles, KeyedByFolderAndPlace) {
  AddonManifest lights;
  lights.id = "lights";
  lights.deck.tiles = {{"a", "", "", "", Action::None{}}, {"b", "", "", "", Action::None{}}};
  AddonManifest off = lights;
  off.id = "off";
  const std::vector<InstalledAddon> listing = {{"/addons/lights", lights}, {"/addons/off", off},
                                               {"/addons/lights-copy", lights}};
  AddonsCfg cfg;
  // Addons are enabled by id, not by folder, so this one entry turns on both folders that carry
  // the id "lights". The keys must therefore come from the folder names, or the two would collide.
  cfg.enabled = {"lights"};
  std::vector<std::string> keys;
  for (const HomeCard& c : addon_tile_cards(listing, cfg, default_dark_palette())) keys.push_back(c.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"addon/lights/0", "addon/lights/1", "addon/lights-copy/0",
                                            "addon/lights-copy/1"}));
}

TEST(HomeNoteLines, NewestThreeFirst) {
  const Palette p = default_dark_palette();
  // The list runs from oldest to newest and the result is read from its end, so "five" comes first
  // and the first two notes drop out.
  std::vector<Notification> live = {note(1, "a", "one"), note(2, "b", "two", 1), note(3, "", "three", 2),
                                    note(4, "d\n  mail", "four", 3), note(5, std::string(50, 'x'), "five")};
  const auto lines = home_note_lines(live, p);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].summary, "five");
  // The name is cut to 40 characters with the ellipsis counted, so 39 of the 50 remain.
  EXPECT_EQ(lines[0].app, std::string(39, 'x') + "…");
  EXPECT_EQ(lines[0].dot, p.accent);
  // The line break and the spaces after it shrink to one space, which keeps the name on a single
  // line.
  EXPECT_EQ(lines[1].app, "d mail");
  // Urgency 3 gets the same colour as 2, and 0 gets the accent. Urgency 1 belongs to a note
  // outside the newest three and is not checked here.
  EXPECT_EQ(lines[1].dot, p.bad);
  EXPECT_EQ(lines[2].app, "system");
  EXPECT_EQ(lines[2].dot, p.bad);
  EXPECT_EQ(lines[2].ts, 3000u);
  live.resize(1);
  EXPECT_EQ(home_note_lines(live, p).size(), 1u);
  EXPECT_TRUE(home_note_lines({}, p).empty());
}

TEST(HomeInputWarning, OnlyWithoutDevicesAndInTheInterfacesWords) {
  // One readable device is enough to drop the warning, whatever codes came with it. Without
  // devices, known codes become sentences in the chosen language and an unknown one is passed on
  // as it is, so it is not lost.
  EXPECT_FALSE(home_input_warning(UiLang::English, {"Steam Deck"}, {"deck-hidraw"}));
  EXPECT_EQ(home_input_warning(UiLang::English, {}, {"no-devices", "linux-only", "other-code"}),
            (std::vector<std::string>{"no readable input devices. add the user to the input group.",
                                      "steam deck controller input is linux only", "other-code"}));
  EXPECT_EQ(home_input_warning(UiLang::Russian, {}, {"linux-only"}),
            (std::vector<std::string>{"чтение контроллера steam deck доступно только в linux"}));
}

}  // namespace
}  // namespace vtl
