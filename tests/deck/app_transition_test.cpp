/*
 * Checks the motion behind changing pages. The pure functions for duration, curve, widths, release
 * and finger swipes are fed tables of values. The slide itself runs through a fixture:
 * start_page_transition either switches at once or starts a slide, and advance_page_slide moves it
 * by the manual clock until the switch callback fires. Drags write the same page_offset that
 * slides animate, and compose_page_area turns that offset into positions for the current page, its
 * neighbour and the ghost of the previous one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/transition.hpp"
#include "support/manual_clock.hpp"

namespace vtl {
namespace {

// The time grows with the share of the width still to travel: 500 of 1000 gives 0.15 s, a full
// width 0.2 s, and 5000 stays at 0.2 s. A width of 0 gives the longest time.
TEST(SlideMath, DurationRange) {
  struct Row {
    float d, w, secs;
  } rows[] = {{0.5f, 1000, 0.1f}, {500, 1000, 0.15f}, {1000, 1000, 0.2f}, {5000, 1000, 0.2f}, {10, 0, 0.2f}};
  for (const Row& r : rows) EXPECT_NEAR(slide_duration(r.d, r.w), r.secs, 1e-3) << r.d << "/" << r.w;
}

// The curve is a cubic from 0 to 1 whose starting slope is the velocity and whose final slope is
// 0. With velocity 0 it is 3t² − 2t³, 0.5 at half time; with velocity 3 it becomes 1 − (1 − t)³,
// 0.875 at half time. A slope above 3 would overshoot the target, hence the cap.
TEST(SlideMath, CurveShapes) {
  for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
    EXPECT_NEAR(slide_curve(0, t), 3 * t * t - 2 * t * t * t, 1e-6) << t;
    EXPECT_NEAR(slide_curve(3, t), 1 - std::pow(1 - t, 3), 1e-6) << t;
    EXPECT_NEAR(slide_curve(9, t), slide_curve(3, t), 1e-6) << "velocity is capped";
  }
  // Within the cap the curve never passes its target and never goes back.
  for (float v = 0; v <= 3.0f; v += 0.25f) {
    float prev = 0;
    for (int i = 0; i <= 100; ++i) {
      float p = slide_curve(v, i / 100.0f);
      EXPECT_LE(p, 1.0f + 1e-5f) << v;
      EXPECT_GE(p, prev - 1e-5f) << v;
      prev = p;
    }
    EXPECT_NEAR(slide_curve(v, 1), 1.0f, 1e-5);
  }
  EXPECT_NEAR(ghost_ease(0.5f), 0.875f, 1e-6);
}

// With an arrow, each side loses the arrow's width plus 16: 48 gives 2 × 64 = 128, 10 is raised to
// 28 and gives 88, 500 is lowered to 96 and gives 224. The result stays at 1 or more, so a 40 px
// window gets no negative width.
TEST(SlideMath, ContentWidthAndMargins) {
  EXPECT_FLOAT_EQ(content_width(1280, false, 48), 1280 - 68);
  EXPECT_FLOAT_EQ(content_width(1280, true, 48), 1280 - 128);
  EXPECT_FLOAT_EQ(content_width(1280, true, 10), 1280 - 88);   // arrow at least 28
  EXPECT_FLOAT_EQ(content_width(1280, true, 500), 1280 - 224);  // at most 96
  EXPECT_FLOAT_EQ(content_width(40, true, 48), 1.0f);
  // An empty range (a window too small for its margins) gives its centre.
  EXPECT_FLOAT_EQ(clamp_or_centre(5, 2, 1), 1.5f);
  EXPECT_FLOAT_EQ(clamp_or_centre(5, 1, 2), 2.0f);
}

class Slides : public ::testing::Test {
 protected:
  test::ManualClock clock;
  NavState nav;
  PageMotion m;
  std::vector<std::pair<Page, bool>> switches;  // page, quiet
  // Stores slide_quiet as it stands during the call. The flag is back to false once the transition
  // function returns, so a test can't read it afterwards.
  PageSwitchFn go = [this](Page p) {
    switches.emplace_back(p, nav.slide_quiet);
    nav.page = p;
  };
  // Holds the time of the call, so it has to be built again after the clock moves.
  MotionEnv env(bool animations = true) const { return MotionEnv{clock.now(), animations}; }
};

TEST_F(Slides, WithoutAnimationsSwitchesAtOnceAndAudibly) {
  m.page_offset = -300;
  start_page_transition(m, nav, Page::Clock, -1000, 1000, 0, env(false), go);
  EXPECT_FALSE(m.slide.running);
  EXPECT_EQ(m.page_offset, 0);
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_FALSE(switches[0].second);
}

TEST_F(Slides, TinyDistanceSwitchesQuietly) {
  // Only half a pixel is left to the target of -1000, too little to animate, so the switch happens
  // inside the start call.
  m.page_offset = -999.5f;
  start_page_transition(m, nav, Page::Clock, -1000, 1000, 0, env(), go);
  EXPECT_FALSE(m.slide.running);
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_TRUE(switches[0].second);
  EXPECT_FALSE(nav.slide_quiet);
}

TEST_F(Slides, RunsThenSwitchesQuietlyAtTheEnd) {
  m.page_offset = -200;
  start_page_transition(m, nav, Page::Timers, -1000, 1000, -2000, env(), go);
  ASSERT_TRUE(m.slide.running);
  // From -200 to -1000 leaves 800 of 1000 px, so the duration is 0.18 s.
  EXPECT_NEAR(m.slide.duration, slide_duration(800, 1000), 1e-6);
  // velocity × duration / distance = −2000 × 0.18 / −800
  EXPECT_NEAR(m.slide.velocity, 0.45f, 1e-4);
  // 0.09 s is half the duration, so the offset must lie strictly between start and target, with no
  // switch yet.
  clock.advance_s(0.09);
  EXPECT_TRUE(advance_page_slide(m, nav, clock.now(), go));
  EXPECT_LT(m.page_offset, -200);
  EXPECT_GT(m.page_offset, -1000);
  EXPECT_TRUE(switches.empty());
  // Now 0.29 s have passed of 0.18 s. The end switches the page and zeroes the offset together, as
  // the new page then stands where the old one was.
  clock.advance_s(0.2);
  EXPECT_FALSE(advance_page_slide(m, nav, clock.now(), go));
  EXPECT_FALSE(m.slide.running);
  EXPECT_EQ(m.page_offset, 0);
  EXPECT_EQ(m.slide.velocity, 2.0f);
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ(switches[0], std::make_pair(Page::Timers, true));
}

// A negative elapsed time is taken as 0: the page stays at 100 and the slide keeps running.
TEST_F(Slides, ClockGoingBackCountsAsNoTime) {
  m.page_offset = 100;
  start_page_transition(m, nav, std::nullopt, 0, 1000, 0, env(), go);
  clock.advance_s(-1);
  EXPECT_TRUE(advance_page_slide(m, nav, clock.now(), go));
  EXPECT_FLOAT_EQ(m.page_offset, 100);
}

TEST_F(Slides, SpringBackHasNoTarget) {
  m.page_offset = 90;
  // Without a target page the slide only brings the offset back to 0 and never calls the switch
  // function.
  start_page_transition(m, nav, std::nullopt, 0, 1000, 0, env(), go);
  clock.advance_s(1);
  advance_page_slide(m, nav, clock.now(), go);
  EXPECT_TRUE(switches.empty());
  EXPECT_EQ(m.page_offset, 0);
}

TEST(PageDragRules, BeginFollowAndHold) {
  PageMotion m;
  drag_page(m, 18, 0, 1000, true);  // not beyond 18
  EXPECT_FALSE(m.page_drag.active);
  drag_page(m, 30, 20, 1000, true);  // not 1.6× wider than high
  EXPECT_FALSE(m.page_drag.active);
  drag_page(m, 30, 10, 1000, true);
  ASSERT_TRUE(m.page_drag.active);
  // The dx at which the drag began is subtracted from later ones, so the page doesn't jump by the
  // threshold: 130 − 30 = 100.
  EXPECT_EQ(m.page_drag.start_dx, 30);
  EXPECT_EQ(m.page_offset, 0);
  drag_page(m, 130, 20, 1000, true);
  EXPECT_EQ(m.page_offset, 100);
  drag_page(m, 140, 200, 1000, true);  // steeper: holds
  EXPECT_EQ(m.page_offset, 100);
  // The offset would be -3030 and is limited to one page width.
  drag_page(m, -3000, 0, 1000, true);
  EXPECT_EQ(m.page_offset, -1000);
  PageMotion off;
  off.page_offset = 50;
  // With the last argument false no drag begins, and an offset left from before is cleared.
  drag_page(off, 300, 0, 1000, false);
  EXPECT_FALSE(off.page_drag.active);
  EXPECT_EQ(off.page_offset, 0);
}

// A slow release turns the page beyond 10 % of the width. A fast one turns it at a smaller offset
// if both point the same way: -80 px in 0.2 s is -400 px/s, enough at an offset of only -30.
// Negative offsets lead forward.
TEST(PageDragRules, ReleaseDecisions) {
  const float W = 1000;
  struct Row {
    float offset;
    float dx;
    double secs;
    bool active, taken;
    ReleaseOutcome want;
  } rows[] = {
      {-90, -90, 1.0, true, false, ReleaseOutcome::SpringBack},    // slow, 9 %
      {-110, -110, 1.0, true, false, ReleaseOutcome::TurnForward}, // slow, 11 %
      {110, 110, 1.0, true, false, ReleaseOutcome::TurnBackward},
      {-30, -80, 0.2, true, false, ReleaseOutcome::TurnForward},   // flick the same way
      {30, -80, 0.2, true, false, ReleaseOutcome::SpringBack},     // flick against the offset
      {-30, -30, 0.2, true, false, ReleaseOutcome::SpringBack},    // 150 px/s is no flick
      {-300, -300, 1.0, true, true, ReleaseOutcome::SpringBack},   // taken by a widget
      {-300, -300, 1.0, false, false, ReleaseOutcome::SpringBack}, // no drag
      {-0.5f, -1, 1.0, true, false, ReleaseOutcome::Snap},
      {0, 0, 1.0, true, false, ReleaseOutcome::None},
  };
  for (const Row& r : rows) {
    PageMotion m;
    m.page_offset = r.offset;
    m.page_drag.active = r.active;
    SwipeRelease rel{r.dx, r.secs, r.taken, W};
    EXPECT_EQ(decide_release(m, rel, true), r.want) << r.offset << " " << r.dx << " " << r.secs;
  }
  PageMotion m;
  m.page_offset = -50;
  // With the last argument false the offset is dropped at once instead of springing back.
  EXPECT_EQ(decide_release(m, SwipeRelease{-50, 0.5, false, W}, false), ReleaseOutcome::Snap);
  EXPECT_FLOAT_EQ(release_velocity(SwipeRelease{100, std::nullopt, false, W}), 2000);
  // 100 px in 0.01 s would be 10000 px/s. It gives 2000, the same as a missing time and what 0.05
  // s would give, so a very short touch can't produce a huge speed.
  EXPECT_FLOAT_EQ(release_velocity(SwipeRelease{100, 0.01, false, W}), 2000);
}

TEST(PageArea, GhostCurrentAndNeighbour) {
  test::ManualClock clock;
  NavState nav;
  nav.page = Page::Clock;
  nav.page_ghost = PageGhost{1, 1.0f, Page::Home, clock.now()};
  PageMotion m;
  const auto order = default_nav_order();
  clock.advance_s(0.1);
  PageAreaLayout l = compose_page_area(nav, m, order, {clock.now(), 1000, 1100, false});
  EXPECT_TRUE(l.ghost);
  EXPECT_TRUE(l.repaint);
  // Halfway through the 0.2 s the ease gives 0.875, so the ghost has moved 875 px out and the
  // current page is 125 px short of its place.
  EXPECT_NEAR(l.ghost_x, -875, 1e-2);
  EXPECT_NEAR(l.current_x, 125, 1e-2);
  EXPECT_FALSE(l.neighbour);
  clock.advance_s(0.1);
  l = compose_page_area(nav, m, order, {clock.now(), 1000, 1100, false});
  EXPECT_FALSE(l.ghost);
  EXPECT_TRUE(l.drop_ghost);
  // compose_page_area only asks for the drop through drop_ghost; the caller clears the ghost.
  nav.page_ghost.reset();

  m.page_offset = -40;
  l = compose_page_area(nav, m, order, {clock.now(), 1000, 1100, false});
  EXPECT_EQ(l.neighbour, Page::Timers);
  EXPECT_EQ(l.neighbour_step, 1);
  // The neighbour stands one step of 1100 from the current page: 1100 − 40 = 1060, and 40 − 1100 =
  // -1060 on the other side.
  EXPECT_FLOAT_EQ(l.neighbour_x, 1060);
  m.page_offset = 40;
  l = compose_page_area(nav, m, order, {clock.now(), 1000, 1100, false});
  EXPECT_EQ(l.neighbour, Page::Home);
  EXPECT_FLOAT_EQ(l.neighbour_x, -1060);
  // No neighbour with a bind editor, a one-page order or a tiny offset.
  EXPECT_FALSE(compose_page_area(nav, m, order, {clock.now(), 1000, 1100, true}).neighbour);
  EXPECT_FALSE(compose_page_area(nav, m, {Page::Clock}, {clock.now(), 1000, 1100, false}).neighbour);
  m.page_offset = 1;
  EXPECT_FALSE(compose_page_area(nav, m, order, {clock.now(), 1000, 1100, false}).neighbour);
  // A page outside the order counts from the order's first page.
  m.page_offset = -40;
  // Gamepad isn't in the custom order, so it counts as index 0: forward is Settings, and backward
  // wraps round to Media.
  nav.page = Page::Gamepad;
  const std::vector<Page> custom{Page::Clock, Page::Settings, Page::Media};
  EXPECT_EQ(compose_page_area(nav, m, custom, {clock.now(), 1000, 1100, false}).neighbour, Page::Settings);
  m.page_offset = 40;
  EXPECT_EQ(compose_page_area(nav, m, custom, {clock.now(), 1000, 1100, false}).neighbour, Page::Media);
}

// Three fingers change the page and four the computer, while up and down mean the same for both. A
// swipe without a direction counts as one to the left.
TEST(GlobalSwipes, Table) {
  using G = GlobalSwipe;
  struct Row {
    int fingers;
    SwipeDir dir;
    G want;
  } rows[] = {
      {3, SwipeDir::Left, G::NextPage},      {3, SwipeDir::Right, G::PreviousPage},
      {3, SwipeDir::Up, G::Home},            {3, SwipeDir::Down, G::Notifications},
      {3, SwipeDir::None, G::NextPage},      {4, SwipeDir::Left, G::NextComputer},
      {4, SwipeDir::Right, G::PreviousComputer}, {4, SwipeDir::Up, G::Home},
      {4, SwipeDir::Down, G::Notifications}, {4, SwipeDir::None, G::NextComputer},
      {2, SwipeDir::Left, G::None},          {5, SwipeDir::Left, G::None},
  };
  for (const Row& r : rows) EXPECT_EQ(global_swipe_action(true, true, true, r.fingers, r.dir), r.want);
  // Each of the three flags alone is enough to turn the gesture off.
  EXPECT_EQ(global_swipe_action(false, true, true, 3, SwipeDir::Left), G::None);
  EXPECT_EQ(global_swipe_action(true, false, true, 3, SwipeDir::Left), G::None);
  EXPECT_EQ(global_swipe_action(true, true, false, 3, SwipeDir::Left), G::None);
}

}  // namespace
}  // namespace vtl
