/*
 * Checks the page tables and the navigation rules built on them, with plain state and a manual
 * clock instead of a window. Text becomes a page, lists of names become an order, and an order
 * gives the neighbour for a step forward or back. `go_to_page` then changes a `NavState` and
 * returns what the caller has to follow up on, such as a cue or a data refresh. `back_step` only
 * picks the next thing to close, and its caller has to carry that out.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/pages.hpp"
#include "support/manual_clock.hpp"

namespace vtl {
namespace {

// For Home the round trip proves little, because Home is also the answer for text that names no
// page.
TEST(PageNames, IdsAreUniqueAndParseBackExceptHome) {
  std::set<std::string_view> ids;
  for (Page p : all_pages()) {
    EXPECT_TRUE(ids.insert(page_id(p)).second) << page_id(p);
    EXPECT_EQ(parse_page_name(page_id(p)), p) << page_id(p);
  }
  EXPECT_EQ(ids.size(), kPageCount);
}

// Surrounding blanks are dropped, including non-ASCII ones such as the no-break space and the em
// space, but inner blanks count: "homeassistant" is Ha, while "home assistant" is unknown and
// falls back to Home. A title is not automatically a name: "alerts" is the English title of
// Notifications, yet it gives Home.
TEST(PageNames, AliasesAndFallback) {
  struct Row {
    std::string_view text;
    Page page;
  } rows[] = {
      {"  Settings \t", Page::Settings}, {"HOME", Page::Home},        {"home", Page::Home},
      {"", Page::Home},                  {"nonsense", Page::Home},    {"Pc", Page::Computers},
      {"homeassistant", Page::Ha},       {"home assistant", Page::Home},
      {"watch", Page::Clock},            {"time", Page::Clock},       {"pomodoro", Page::Timers},
      {"stopwatch", Page::Timers},       {"viz", Page::Visualizer},   {"pult", Page::Control},
      {"power", Page::Control},          {"bt", Page::Bluetooth},     {"headphones", Page::Bluetooth},
      {"music", Page::Media},            {"stream", Page::Screen},    {"sound", Page::Audio},
      {"plugins", Page::Addons},         {"addon", Page::Addons},     {"appearance", Page::Theme},
      {"LOOK", Page::Theme},             {"\u00a0gamepad\u2003", Page::Gamepad},
      // Only ASCII letters are lower-cased.
      {"ÉCRAN", Page::Home},             {"alerts", Page::Home},
  };
  for (const Row& r : rows) EXPECT_EQ(parse_page_name(r.text), r.page) << '"' << r.text << '"';
}

TEST(PageNames, TitlesAsPairs) {
  EXPECT_EQ(page_title_pair(Page::Home).ru, "домой");
  EXPECT_EQ(page_title_pair(Page::Control).ru, "пульт");
  EXPECT_EQ(page_title_pair(Page::Notifications).en, "alerts");
  EXPECT_EQ(page_title_pair(Page::Theme).en, "look");
  EXPECT_EQ(page_title_pair(Page::Ha).ru, page_title_pair(Page::Ha).en);
  EXPECT_EQ(page_title_pair(Page::Bluetooth).ru, "bluetooth");
  for (Page p : all_pages()) EXPECT_FALSE(page_title_pair(p).ru.empty());
}

TEST(NavOrder, DefaultSwapsThemeAndSettings) {
  auto order = default_nav_order();
  ASSERT_EQ(order.size(), kPageCount);
  EXPECT_EQ(order.front(), Page::Home);
  EXPECT_EQ(order[15], Page::Theme);
  EXPECT_EQ(order[16], Page::Settings);
  // `default_nav_position` must be the exact inverse of the order, since the slide direction
  // depends on where the pages stand in it.
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(default_nav_position(order[i]), int(i));
}

// Names for the same page give one entry, at the place of the first: "clock", "time" and "watch"
// yield just Clock. A list holding only an unknown name yields Home alone, whereas an empty list
// yields the whole default order.
TEST(NavOrder, CustomLists) {
  struct Row {
    std::vector<std::string> names;
    std::vector<Page> order;
  } rows[] = {
      {{"clock", "time", "watch"}, {Page::Clock}},
      {{"bogus"}, {Page::Home}},
      {{"settings", "bogus", "home", "pc"}, {Page::Settings, Page::Home, Page::Computers}},
      {{"clock", "settings"}, {Page::Clock, Page::Settings}},
  };
  for (const Row& r : rows) EXPECT_EQ(build_nav_order(r.names), r.order);
  EXPECT_EQ(build_nav_order({}), default_nav_order());
}

// Steps wrap at both ends: in [Clock, Settings], one forward from Settings is Clock and one back
// from Clock is Settings. A page that is not in the order has no neighbour, so the result is empty
// rather than a guess at a starting point.
TEST(NavOrder, AdjacentWrapsAndMissingGivesNone) {
  const auto def = default_nav_order();
  const std::vector<Page> custom{Page::Clock, Page::Settings};
  struct Row {
    const std::vector<Page>* order;
    Page from;
    int step;
    std::optional<Page> want;
  } rows[] = {
      {&def, Page::Home, +1, Page::Clock},
      {&def, Page::Home, -1, Page::Settings},
      {&def, Page::Settings, +1, Page::Home},
      {&def, Page::Theme, +1, Page::Settings},
      {&def, Page::Addons, +1, Page::Theme},
      {&custom, Page::Gamepad, +1, std::nullopt},
      {&custom, Page::Gamepad, -1, std::nullopt},
      {&custom, Page::Settings, +1, Page::Clock},
      {&custom, Page::Clock, -1, Page::Settings},
  };
  for (const Row& r : rows)
    EXPECT_EQ(adjacent_in_order(*r.order, r.from, r.step), r.want)
        << page_id(r.from) << " step " << r.step;
  // With a single entry the wrap leads back to the same page; an empty order has nothing to offer.
  const std::vector<Page> one{Page::Media};
  EXPECT_EQ(adjacent_in_order(one, Page::Media, 1), Page::Media);
  EXPECT_EQ(adjacent_in_order({}, Page::Media, 1), std::nullopt);
}

class GoToPage : public ::testing::Test {
 protected:
  test::ManualClock clock;
  NavState nav;
  // Built anew at each call, so a test can move the clock or flip `animations` and `editor` and
  // the next `go_to_page` sees it.
  NavEnv env() const { return NavEnv{clock.now(), animations, editor}; }
  bool animations = true;
  bool editor = false;
};

// Going to the current page is no change: the serial stays at its initial 1 and no ghost is made,
// but both fullscreen stages still close.
TEST_F(GoToPage, SamePageOnlyClosesStages) {
  nav.page = Page::Clock;
  nav.fullscreen_clock = nav.fullscreen_visualizer = true;
  PageChange c = go_to_page(nav, Page::Clock, env());
  EXPECT_FALSE(c.changed);
  EXPECT_FALSE(c.cue);
  EXPECT_FALSE(nav.fullscreen_clock || nav.fullscreen_visualizer);
  EXPECT_EQ(nav.page_serial, 1u);
  EXPECT_FALSE(nav.page_ghost);
}

TEST_F(GoToPage, ForwardRecordsGhostSerialAndCue) {
  nav.fullscreen_visualizer = true;
  // Moves the clock off its start, so the `page_changed_at` check cannot pass with the starting
  // time.
  clock.advance_s(3);
  PageChange c = go_to_page(nav, Page::Media, env());
  EXPECT_TRUE(c.changed);
  EXPECT_EQ(c.cue, NavCue::Navigate);
  EXPECT_TRUE(c.refresh_media);
  EXPECT_FALSE(c.refresh_ha);
  EXPECT_FALSE(nav.fullscreen_visualizer);
  EXPECT_EQ(nav.page, Page::Media);
  EXPECT_EQ(nav.page_serial, 2u);
  EXPECT_EQ(nav.slide_dir, 1.0f);
  EXPECT_EQ(nav.page_changed_at, clock.now());
  ASSERT_TRUE(nav.page_ghost);
  // The ghost keeps the serial the old page had, 1, while the new page takes 2, so the two stay
  // distinct while both are drawn.
  EXPECT_EQ(nav.page_ghost->serial, 1u);
  EXPECT_EQ(nav.page_ghost->page, Page::Home);
  EXPECT_EQ(nav.page_ghost->dir, 1.0f);
}

// The sign comes from default positions: Settings (16) to Home (0) is backward, giving -1 and the
// Back cue, and Theme (15) to Settings (16) is forward, giving +1.
TEST_F(GoToPage, DirectionFollowsDefaultOrderEvenUnderCustomOrder) {
  nav.page = Page::Settings;
  // "next" in a custom order [settings, home] still slides backward.
  PageChange c = go_to_page(nav, Page::Home, env());
  EXPECT_EQ(c.cue, NavCue::Back);
  EXPECT_EQ(nav.slide_dir, -1.0f);
  nav.page = Page::Theme;
  c = go_to_page(nav, Page::Settings, env());
  EXPECT_EQ(nav.slide_dir, 1.0f);  // theme comes before settings
  c = go_to_page(nav, Page::Ha, env());
  EXPECT_TRUE(c.refresh_ha);
}

// Each round sets one obstacle: 0 turns animations off, 1 opens the editor, 2 makes the slide
// quiet. Each suppresses the ghost, but only the quiet one also drops the cue.
TEST_F(GoToPage, NoGhostWithoutAnimationsOrWithEditorOrQuiet) {
  for (int i = 0; i < 3; ++i) {
    // A fresh state per round, so a page or ghost from an earlier round cannot affect the result.
    NavState n;
    animations = i != 0;
    editor = i == 1;
    n.slide_quiet = i == 2;
    PageChange c = go_to_page(n, Page::Clock, env());
    EXPECT_TRUE(c.changed);
    EXPECT_FALSE(n.page_ghost) << i;
    EXPECT_EQ(c.cue.has_value(), i != 2) << i;
  }
}

// Everything starts open on a page other than Home, so each answer shows which of the remaining
// steps takes precedence.
TEST(BackChain, FirstApplicableStepOnly) {
  BackInputs all{true, true, true, true, true, true, true, Page::Media};
  // Peel the chain one step at a time.
  std::vector<BackStep> seen;
  for (int i = 0; i < 10; ++i) {
    BackStep s = back_step(all);
    seen.push_back(s);
    // Undoes just the condition behind the returned step. Without this, the same step would come
    // back in every round.
    switch (s) {
      case BackStep::CloseControlCentre: all.cc_open = false; break;
      case BackStep::CloseVisualizer: all.fullscreen_visualizer = false; break;
      case BackStep::CloseClock: all.fullscreen_clock = false; break;
      case BackStep::LeaveScreenFullView: all.screen_full_view = false; break;
      case BackStep::HideKeyboard: all.keyboard_open = false; break;
      case BackStep::CancelCapture: all.capture_mode = false; break;
      case BackStep::CloseBindEditor: all.bind_editor_open = false; break;
      case BackStep::GoHome: all.page = Page::Home; break;
      case BackStep::Nothing: break;
    }
  }
  // Eight steps empty the chain; the last two of the ten rounds show that it then stays at
  // Nothing.
  std::vector<BackStep> want{BackStep::CloseControlCentre, BackStep::CloseVisualizer, BackStep::CloseClock,
                             BackStep::LeaveScreenFullView, BackStep::HideKeyboard, BackStep::CancelCapture,
                             BackStep::CloseBindEditor, BackStep::GoHome, BackStep::Nothing, BackStep::Nothing};
  EXPECT_EQ(seen, want);
}

}  // namespace
}  // namespace vtl
