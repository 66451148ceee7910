// The timers page drawn headless: every panel state, taps through the input
// queue changing the state as the buttons say, the deferred save of the
// countdown's length, and the frame pace while a timer runs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/config_save.hpp"
#include "app/update.hpp"
#include "pages/page_kit.hpp"
#include "support/deck_app_fixture.hpp"
#include "support/draw_text_probe.hpp"
#include "support/imgui_headless.hpp"
#include "support/page_frames.hpp"
#include "theme/style.hpp"
#include "timers/timers.hpp"
#include "timers/timers_page.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::find_drawn_text;

// Gives each test its own app with the timers page open, drawn by PageFrames through frames() and
// tap(). Tests set up a state by writing the live timer structs between frames, then read the same
// structs and the drawn text back.
class TimersPage : public test::PageFrames {
 public:
  TimersPage() : PageFrames(timers_page, ImVec2(1280, 1400)) {
    f.app.nav.page = Page::Timers;
    // The page's taps change only the settings in memory, so the due save has to run alongside the
    // frames. Without this hook f.saves would stay empty however far a test moves the clock.
    after = [](DeckApp& app, Instant now) { run_due_save(app, now); };
  }
  // These accessors hand out references into the app, not copies, so a value assigned through them
  // is what the next frame draws.
  CountdownState& countdown() { return f.app.timers.countdown; }
  StopwatchState& stopwatch() { return f.app.timers.stopwatch; }
  PomodoroState& pomodoro() { return f.app.timers.pomodoro; }
};

TEST(TimersPageFrames, EveryPanelState) {
  struct Case {
    const char* what;
    std::function<void(TimersState&)> setup;
    std::vector<std::string> shown;
    std::vector<std::string> hidden;
  };
  // Builds a setup that picks the panel first and then applies the extra state. The check on
  // `more` is needed because the default is an empty std::function, and calling that throws.
  auto mode = [](TimerMode m, std::function<void(TimersState&)> more = {}) {
    return [m, more](TimersState& t) {
      t.timer_mode = m;
      if (more) more(t);
    };
  };
  // The countdown's braces hold total, remaining, running and finished, in that order. Times are
  // cut, not rounded: 299.2 s reads 04:59, 75.46 s reads 01:15.4, and from an hour on the tenths
  // go, so 3723.9 s reads 1:02:03. A lap's difference is taken from the lap before it: 31.25 −
  // 25.75 gives +00:05.5, 25.75 − 10.5 = 15.25 gives +00:15.2, and the first lap counts from zero.
  const std::vector<Case> cases = {
      {"countdown idle", mode(TimerMode::Countdown),
       {"timers", "countdown", "stopwatch", "pomodoro", "05:00", "start", "−1 min", "+1 min", "reset", "presets",
        "25 min", "your own length, min", "5 min"},
       {"time is up", "resume", "laps"}},
      {"countdown running", mode(TimerMode::Countdown, [](TimersState& t) { t.countdown = {300, 299.2, true, false}; }),
       {"04:59", "pause"}, {"start", "resume"}},
      {"countdown paused", mode(TimerMode::Countdown, [](TimersState& t) { t.countdown = {300, 120, false, false}; }),
       {"02:00", "resume"}, {"start", "pause"}},
      {"countdown finished", mode(TimerMode::Countdown, [](TimersState& t) { t.countdown = {300, 0, false, true}; }),
       {"time is up", "00:00", "again"}, {"start"}},
      {"pomodoro work", mode(TimerMode::Pomodoro),
       {"work", "25:00", "round 1/4", "start", "skip", "reset the pomodoro", "pomodoro settings", "work, min",
        "break, min", "long break, min", "rounds before the long break", "start the next phase by itself",
        "sound at the end", "25 min"},
       {"pause"}},
      {"pomodoro break",
       mode(TimerMode::Pomodoro,
            [](TimersState& t) { t.pomodoro = {300, 200, 1, PomodoroPhase::ShortBreak, true, false}; }),
       {"break", "03:20", "round 1/4", "pause"}, {}},
      {"pomodoro waiting",
       mode(TimerMode::Pomodoro, [](TimersState& t) { t.pomodoro = {1500, 0, 0, PomodoroPhase::Work, false, true}; }),
       {"00:00", "next"}, {"pause"}},
      {"stopwatch fresh", mode(TimerMode::Stopwatch),
       {"00:00.0", "start", "lap", "reset", "laps", "0",
        "press \"lap\" while running — the difference from the previous one shows here"},
       {"your own length", "#1"}},
      {"stopwatch running", mode(TimerMode::Stopwatch, [](TimersState& t) { t.stopwatch = {{}, 75.46, true}; }),
       {"01:15.4", "pause"}, {"resume"}},
      {"stopwatch paused with laps",
       mode(TimerMode::Stopwatch, [](TimersState& t) { t.stopwatch = {{10.5, 25.75, 31.25}, 3723.9, false}; }),
       {"1:02:03", "resume", "#3", "00:31.2", "+00:05.5", "#2", "+00:15.2", "#1", "+00:10.5", "3"},
       {"press \"lap\" while running"}},
  };
  // A new page for each case keeps one case's timers and mode from leaking into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TimersPage page;
    c.setup(page.f.app.timers);
    page.frames(2);

    for (const std::string& t : c.shown) EXPECT_TRUE(page.shows(t)) << "missing: " << t;
    // A search text also matches inside a longer one, so a hidden entry must not be part of any
    // label the panel rightly draws.
    for (const std::string& t : c.hidden) EXPECT_FALSE(page.shows(t)) << "unexpected: " << t;
    // "next" is also in a switch's label: the button makes it twice.
    if (page.f.app.timers.timer_mode == TimerMode::Pomodoro) {
      // Occurrences count from 0, so 1 asks for the second match. It must exist exactly when the
      // phase is waiting, which catches a missing button as well as one drawn too early.
      EXPECT_EQ(find_drawn_text(page.ui.draw_data(), "next", 1).has_value(), page.f.app.timers.pomodoro.waiting);
    }
  }
}

TEST(TimersPageTaps, CountdownButtons) {
  TimersPage page;
  page.frames(2);
  page.tap("start");
  EXPECT_TRUE(page.countdown().running);
  // The label starts with the typographic minus sign, not the ASCII hyphen; a hyphen here would
  // not match the button.
  page.tap("−1 min");
  EXPECT_EQ(page.f.app.config.timers.countdown_secs, 300u) << "the minute steps wait while it runs";
  page.tap("pause");
  EXPECT_FALSE(page.countdown().running);

  // Started by hand, with one frame to draw the running state, so that the preset is tapped on a
  // countdown that really runs.
  page.countdown().running = true;
  page.frames(1);
  page.tap("10 min");
  EXPECT_FALSE(page.countdown().running) << "a preset stops it";
  EXPECT_EQ(page.countdown().total, 600.0);
  EXPECT_EQ(page.countdown().remaining, 600.0);
  EXPECT_EQ(page.f.app.config.timers.countdown_secs, 600u);

  // Partway through a 600 s countdown: reset has to return to the total the preset set, not to the
  // first 300 s.
  page.countdown().remaining = 120;
  page.tap("reset");
  EXPECT_EQ(page.countdown().remaining, 600.0);
}

// The second tap restarts the wait. It comes 0.3 s after the first, so at 0.6 s only 0.3 s have
// passed since the last change, and a wait counted from the first tap would already have written.
// At 0.7 s the save is due, with 300 + 60 + 60 = 420 s in it.
TEST(TimersPageTaps, LengthIsSavedOnce0_4sAfterTheLastChange) {
  TimersPage page;
  page.frames(2);
  page.tap("+1 min");
  page.f.clock.advance(300ms);
  page.tap("+1 min");
  EXPECT_EQ(page.countdown().total, 420.0);
  page.f.clock.advance(300ms);
  // Moving the clock writes nothing by itself; the save is looked at when a frame runs.
  page.frames(1);
  EXPECT_TRUE(page.f.saves.empty()) << "0.3 s after the last change";
  page.f.clock.advance(100ms);
  page.frames(2);
  ASSERT_EQ(page.f.saves.size(), 1u);
  EXPECT_EQ(page.f.saves[0].timers.countdown_secs, 420u);
}

TEST(TimersPageFrames, IdleCountdownFollowsItsSettingOnTheNextFrame) {
  TimersPage page;
  page.frames(1);
  page.f.app.config.timers.countdown_secs = 600;
  page.frames(1);
  EXPECT_EQ(page.countdown().total, 600.0);
  EXPECT_TRUE(page.shows("10:00"));

  // Only the remaining time, 120 of 600, tells this paused countdown from an idle one: it is
  // neither running nor finished.
  page.countdown() = {600, 120, false, false};
  page.f.app.config.timers.countdown_secs = 300;
  page.frames(1);
  EXPECT_EQ(page.countdown().remaining, 120.0) << "a paused one stays";
  // The setting is still 300 here, so a total that stays at 600 shows that the finished countdown
  // did not follow it.
  page.countdown() = {600, 0, false, true};
  page.frames(1);
  EXPECT_EQ(page.countdown().total, 600.0) << "a finished one stays";
  EXPECT_TRUE(page.f.saves.empty()) << "following is not a change of the setting";
}

TEST(TimersPageTaps, ChipsSwitchThePanelFromTheNextFrame) {
  TimersPage page;
  page.countdown().running = true;
  page.frames(2);
  // Clicks through the input queue directly, so the draw data read below is still that of the
  // frame that took the tap. The mode has changed by then, but the old panel is on screen.
  page.ui.click(control_rect("stopwatch")->GetCenter(), page.drawer(), true);
  EXPECT_EQ(page.f.app.timers.timer_mode, TimerMode::Stopwatch);
  EXPECT_TRUE(page.shows("your own length")) << "the tap's frame still draws the countdown";
  page.frames(1);
  EXPECT_TRUE(page.shows("laps"));
  EXPECT_TRUE(page.countdown().running) << "switching panels stops nothing";
}

TEST(TimersPageTaps, StopwatchButtons) {
  TimersPage page;
  page.f.app.timers.timer_mode = TimerMode::Stopwatch;
  page.frames(2);
  page.tap("lap");
  EXPECT_TRUE(page.stopwatch().laps.empty()) << "lap while paused";
  page.tap("start");
  EXPECT_TRUE(page.stopwatch().running);
  // Elapsed time is set by hand and the clock stands still, so the laps can be compared exactly;
  // 10.5 and 25.75 have exact binary values.
  page.stopwatch().elapsed = 10.5;
  page.tap("lap");
  page.stopwatch().elapsed = 25.75;
  page.tap("lap");
  EXPECT_EQ(page.stopwatch().laps, (std::vector<double>{10.5, 25.75}));
  page.frames(1);
  EXPECT_TRUE(page.shows("+00:15.2"));
  page.tap("reset");
  EXPECT_FALSE(page.stopwatch().running);
  EXPECT_TRUE(page.stopwatch().laps.empty());
  page.frames(1);
  EXPECT_TRUE(page.shows("00:00.0"));
  EXPECT_TRUE(page.shows("start"));
}

TEST(TimersPageFrames, ThousandsOfLapsDrawOnlyTheRowsInView) {
  TimersPage page;
  page.f.app.timers.timer_mode = TimerMode::Stopwatch;
  // Laps are listed newest first, so #10000 is at the top and #9980 lies twenty rows further down.
  for (int i = 1; i <= 10000; ++i) page.stopwatch().laps.push_back(i * 1.5);
  page.frames(2);
  EXPECT_TRUE(page.shows("#10000"));
  EXPECT_TRUE(page.shows("10000")) << "the count in the header";
  EXPECT_FALSE(page.shows("#9980")) << "well below the 300 px list";
  EXPECT_FALSE(page.shows("#5000")) << "nor the middle of the list";
}

TEST(TimersPageTaps, PomodoroButtonsAndSettings) {
  TimersPage page;
  page.f.app.timers.timer_mode = TimerMode::Pomodoro;
  page.frames(2);
  page.tap("start");
  EXPECT_TRUE(page.pomodoro().running);
  page.tap("pause");
  // Skipping the work phase counts its round as done: rounds_done goes from 0 to 1, and the short
  // break starts with its full 300 s.
  page.tap("skip");
  EXPECT_EQ(page.pomodoro().phase, PomodoroPhase::ShortBreak);
  EXPECT_EQ(page.pomodoro().remaining, 300.0);
  EXPECT_FALSE(page.pomodoro().running) << "skip while paused stays paused";
  EXPECT_EQ(page.pomodoro().rounds_done, 1u);
  page.tap("reset the pomodoro");
  EXPECT_EQ(page.pomodoro().phase, PomodoroPhase::Work);
  EXPECT_EQ(page.pomodoro().rounds_done, 0u);
  EXPECT_TRUE(page.f.cues.empty()) << "the buttons are silent";

  // The switch sits left of its label.
  const ImRect label = *find_drawn_text(page.ui.draw_data(), "start the next phase by itself");
  // The point 34 px left of the label, at its middle height, falls on the switch. These offsets
  // must follow the row's layout if that changes.
  page.ui.click(ImVec2(label.Min.x - 8 - 26, label.GetCenter().y), page.drawer(), true);
  EXPECT_FALSE(page.f.app.config.timers.auto_start);
  page.f.clock.advance(400ms);
  page.frames(1);
  ASSERT_EQ(page.f.saves.size(), 1u);
  EXPECT_FALSE(page.f.saves[0].timers.auto_start);
}

// The whole frame: its deadline while a timer runs, on any page.
TEST(TimersPageFrames, PaceWhileATimerRuns) {
  test::ImGuiHeadless ui{test::ImGuiHeadless::ThemedFonts{}};
  apply_theme(ui.context(), true);
  test::AppFixture f;
  // Animations and the visualizer could ask for quick frames of their own; with both off, the
  // running stopwatch is the only thing that differs between the two paces.
  f.app.config.style.animations = false;
  f.app.config.viz.enabled = false;
  f.app.lang = UiLang::English;
  // Draws one frame and returns the wait in milliseconds that update_frame asks for before the
  // next.
  auto frame = [&] {
    int ms = 0;
    ui.frame([&] { ms = update_frame(f.app, f.clock.now()); });
    return ms;
  };
  f.clock.advance_s(10);
  frame();
  // The first frame's release check ends; its spinner would keep the settings
  // page repainting.
  f.apply(JobMsg::UpdateCheck{err("no release host")});
  EXPECT_EQ(frame(), 350) << "idle desktop";
  // Three pages show that the pace follows the timer and not the page. Stopping the stopwatch each
  // time checks that the short wait does not linger.
  for (Page page : {Page::Timers, Page::Home, Page::Settings}) {
    f.app.nav.page = page;
    f.app.timers.stopwatch.running = true;
    EXPECT_LE(frame(), 100) << page_id(page);
    f.app.timers.stopwatch.running = false;
    EXPECT_EQ(frame(), 350) << page_id(page);
  }
}

}  // namespace
}  // namespace vtl
