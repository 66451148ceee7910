// The timer engine: frames of a manual clock through advance_timers with the
// real cue path (fake players on PATH), the pomodoro's phase rule, the
// buttons' operations and the two clock texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/deck_app_fixture.hpp"
#include "support/cue_players.hpp"
#include "support/temp_env.hpp"
#include "timers/timers.hpp"

namespace vtl {
namespace {

using namespace std::chrono_literals;
using test::AppFixture;
using test::FakePrograms;

// The app with its alarm going through play_sound_cue to a fake player.
struct EngineRun {
  // Members are built in this order and destroyed in reverse, so the home directory and the fake
  // players exist for the whole life of the app fixture.
  test::TempHome home;
  FakePrograms players{FakePrograms::PathMode::Only};
  AppFixture f;

  // The cue service forwards the sound part of the config to play_sound_cue, so the enabled flag
  // and volume that a case sets are judged by the real cue code. The tick starts at the manual
  // clock's present time, so the first frame measures just its own step.
  EngineRun() {
    players.add("pw-play", "exit 0", false);
    f.app.lang = UiLang::English;
    f.app.config.sound.enabled = true;
    f.app.services.play_cue = [](const DeckConfig& c, SoundCue cue) { play_sound_cue(c.sound, cue); };
    f.app.timers.timer_tick = f.clock.now();
  }
  // Frames every `step` seconds for `seconds`.
  void frames(double seconds, double step) {
    // The last step is cut to what is left, so the clock moves by exactly `seconds` in total. The
    // 1e-9 slack keeps rounding in the summed t from adding one more tiny frame at the end.
    for (double t = 0; t < seconds - 1e-9; t += step) {
      f.clock.advance_s(std::min(step, seconds - t));
      advance_timers(f.app, f.clock.now());
    }
  }
  long notify_cues() { return test::cue_plays(players, "pw-play", "notify"); }
};

// Reset comes first because it leaves the countdown stopped at its full length; in the other order
// it would undo the start.
void run_countdown(DeckApp& app, std::uint32_t secs) {
  countdown_reset(app.timers.countdown, secs);
  countdown_start(app.timers.countdown);
}

TEST(TimerEngine, FramesAlarmsAndTheCue) {
  struct Case {
    const char* what;
    std::function<void(DeckApp&)> setup;
    std::function<void(EngineRun&)> run;
    std::function<void(const TimersState&)> check;
    // Cues and toast are expected separately: with sound muted the alarm makes no sound but must
    // still show its toast.
    long cues;
    bool toast;
  };
  // Exactly 0 is required, so a frame that steps past the end must not leave a negative remainder.
  auto ended = [](const TimersState& t) {
    EXPECT_EQ(t.countdown.remaining, 0.0);
    EXPECT_TRUE(t.countdown.finished);
    EXPECT_FALSE(t.countdown.running);
  };
  auto countdown_300 = [](DeckApp& a) { run_countdown(a, 300); };
  // At 0.25 s a frame the countdown ends at frame 1200 and four more frames follow. An alarm that
  // fired again on a finished countdown would push the cue count above 1.
  auto frames_301 = [](EngineRun& r) { r.frames(301, 0.25); };
  const std::vector<Case> cases = {
      {"a 300 s countdown over 301 s of frames", countdown_300, frames_301, ended, 1, true},
      {"the timers' sound off",
       [&](DeckApp& a) {
         // The lambdas hold countdown_300 and ended by reference. That is valid because they are
         // called only in the loop below, while both are still in scope.
         countdown_300(a);
         a.config.timers.sound = false;
       },
       frames_301, ended, 0, true},
      {"interface sounds off",
       [&](DeckApp& a) {
         countdown_300(a);
         a.config.sound.enabled = false;
       },
       frames_301, ended, 0, true},
      {"interface volume 0",
       [&](DeckApp& a) {
         countdown_300(a);
         a.config.sound.volume = 0;
       },
       frames_301, ended, 0, true},
      {"a 7200 s gap",
       [&](DeckApp& a) {
         countdown_300(a);
         // One frame moves the timers by at most 3600 s: the stopwatch goes from 10 to 3610
         // although the clock jumped 7200. The 300 s countdown still ends, since the capped step
         // is longer than it.
         a.timers.stopwatch.elapsed = 10;
         a.timers.stopwatch.running = true;
       },
       [](EngineRun& r) { r.frames(7200, 7200); },
       [&](const TimersState& t) {
         ended(t);
         EXPECT_EQ(t.stopwatch.elapsed, 3610.0) << "moved by exactly one hour";
       },
       1, true},
      {"the clock going back",
       [&](DeckApp& a) {
         countdown_300(a);
         a.timers.stopwatch.running = true;
         a.timers.pomodoro.running = true;
       },
       [](EngineRun& r) {
         // frames() only moves forward, so this case turns the clock back and runs the frame
         // itself. A negative step must count as no time: the countdown stays at 300 and does not
         // grow to 305.
         r.f.clock.advance(-5s);
         advance_timers(r.f.app, r.f.clock.now());
       },
       [](const TimersState& t) {
         EXPECT_EQ(t.countdown.remaining, 300.0);
         EXPECT_EQ(t.stopwatch.elapsed, 0.0);
         EXPECT_EQ(t.pomodoro.remaining, 1500.0);
       },
       0, false},
      {"countdown and pomodoro ending in one frame",
       [](DeckApp& a) {
         // With 3 s and 2 s left, a single 4 s frame ends both timers. Two alarms in one frame
         // must still give one cue.
         run_countdown(a, 3);
         a.timers.pomodoro.remaining = 2;
         a.timers.pomodoro.running = true;
       },
       [](EngineRun& r) { r.frames(4, 4); },
       [&](const TimersState& t) {
         ended(t);
         EXPECT_EQ(t.pomodoro.phase, PomodoroPhase::ShortBreak);
         // The work phase ran 2 s over, yet the break starts at its full 300 and not at 298.
         EXPECT_EQ(t.pomodoro.remaining, 300.0) << "the overshoot is dropped";
       },
       1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new run for each case keeps plays, toasts and timer state of one case out of the next
    // one's counts.
    EngineRun r;
    c.setup(r.f.app);
    c.run(r);
    c.check(r.f.app.timers);
    EXPECT_EQ(r.notify_cues(), c.cues);
    // ASSERT and not EXPECT, because the lines below read through the optional and must not run
    // when it is empty. A failure here also ends the test without trying the later cases.
    ASSERT_EQ(r.f.app.toast.has_value(), c.toast);
    if (c.toast) {
      EXPECT_EQ(r.f.app.toast->text, "time is up");
      EXPECT_EQ(r.f.app.toast->kind, ToastKind::Info);
    }
  }
}

// Sets only the round count and auto start. The phase lengths keep their defaults, which the tests
// expect to be 1500, 300 and 900 s.
TimerCfg pomodoro_cfg(std::uint32_t rounds, bool auto_start) {
  TimerCfg c;
  c.rounds = rounds;
  c.auto_start = auto_start;
  return c;
}

// Runs the current phase out in one step.
bool run_out(TimersState& t, const TimerCfg& cfg) { return step_timers(t, cfg, t.pomodoro.remaining + 0.5); }

TEST(Pomodoro, FullCycleWithFourRounds) {
  const TimerCfg cfg = pomodoro_cfg(4, true);
  TimersState t = fresh_timers(cfg, Instant{});
  t.pomodoro.running = true;
  using P = PomodoroPhase;
  // The second number is rounds_done. It goes up when a work phase ends, holds through the short
  // break that follows, and returns to 0 only when the long break ends.
  const std::vector<std::pair<P, std::uint32_t>> want = {{P::Work, 0},       {P::ShortBreak, 1}, {P::Work, 1},
                                                         {P::ShortBreak, 2}, {P::Work, 2},       {P::ShortBreak, 3},
                                                         {P::Work, 3},       {P::LongBreak, 4},  {P::Work, 0}};
  // Each pass checks the state left by the previous run_out and then ends that phase, so the order
  // of the checks and the call matters. The ninth entry shows the cycle starting over.
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(t.pomodoro.phase, want[i].first) << i;
    EXPECT_EQ(t.pomodoro.rounds_done, want[i].second) << i;
    const double length = want[i].first == P::Work ? 1500 : want[i].first == P::ShortBreak ? 300 : 900;
    EXPECT_EQ(t.pomodoro.total, length) << i;
    EXPECT_TRUE(t.pomodoro.running);
    EXPECT_TRUE(run_out(t, cfg)) << "every phase end is an alarm";
  }
}

TEST(Pomodoro, WaitingThenNextOrSkip) {
  const TimerCfg cfg = pomodoro_cfg(4, false);
  TimersState t = fresh_timers(cfg, Instant{});
  pomodoro_toggle(t.pomodoro);
  EXPECT_TRUE(run_out(t, cfg));
  // Kept as a copy so that both ways out of waiting, next and skip, can start from the same state.
  const PomodoroState ended = t.pomodoro;
  EXPECT_EQ(ended.phase, PomodoroPhase::Work);
  EXPECT_EQ(ended.remaining, 0.0);
  EXPECT_FALSE(ended.running);
  EXPECT_TRUE(ended.waiting);
  pomodoro_toggle(t.pomodoro);
  EXPECT_FALSE(t.pomodoro.running) << "start does nothing while it waits";

  // Next moves to the following phase and starts it, unlike skip, which keeps the running flag as
  // it was.
  pomodoro_next(t.pomodoro, cfg);
  EXPECT_EQ(t.pomodoro.phase, PomodoroPhase::ShortBreak);
  EXPECT_EQ(t.pomodoro.remaining, 300.0);
  EXPECT_TRUE(t.pomodoro.running);
  EXPECT_FALSE(t.pomodoro.waiting);

  t.pomodoro = ended;
  pomodoro_skip(t.pomodoro, cfg);
  EXPECT_EQ(t.pomodoro.phase, PomodoroPhase::ShortBreak);
  EXPECT_EQ(t.pomodoro.remaining, 300.0);
  EXPECT_FALSE(t.pomodoro.running) << "skip leaves it paused";
  EXPECT_FALSE(t.pomodoro.waiting);
}

TEST(Pomodoro, PhaseRuleEdges) {
  struct Case {
    const char* what;
    TimerCfg cfg;
    PomodoroState from;
    PomodoroPhase phase;
    std::uint32_t rounds_done;
    double total;
  };
  // Only the phase and the count matter as a starting point; skip must fill in total and remaining
  // from the config.
  auto at = [](PomodoroPhase phase, std::uint32_t done) {
    PomodoroState s;
    s.phase = phase;
    s.rounds_done = done;
    return s;
  };
  TimerCfg zero_lengths = pomodoro_cfg(4, true);
  zero_lengths.work_secs = zero_lengths.short_secs = zero_lengths.long_secs = 0;
  // At the largest count, adding one must stay put. Wrapping to 0 would fall below 4 rounds and
  // give a short break.
  constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
  // Leaving work first adds one to the count, then picks the long break if the count has reached
  // `rounds`. With 3 done, 4 of 4 gives a long break; with 5 done and rounds cut to 3, 6 is past
  // the limit and does too; with rounds 0, the first finished phase is enough.
  const std::vector<Case> cases = {
      {"skip during work with 3 done", pomodoro_cfg(4, true), at(PomodoroPhase::Work, 3), PomodoroPhase::LongBreak, 4,
       900},
      {"skip out of the long break", pomodoro_cfg(4, true), at(PomodoroPhase::LongBreak, 4), PomodoroPhase::Work, 0,
       1500},
      {"a short break keeps the count", pomodoro_cfg(4, true), at(PomodoroPhase::ShortBreak, 2), PomodoroPhase::Work,
       2, 1500},
      {"rounds 0: a long break after every work phase", pomodoro_cfg(0, true), at(PomodoroPhase::Work, 0),
       PomodoroPhase::LongBreak, 1, 900},
      {"rounds lowered below the count", pomodoro_cfg(3, true), at(PomodoroPhase::Work, 5), PomodoroPhase::LongBreak,
       6, 900},
      {"the count saturates", pomodoro_cfg(4, true), at(PomodoroPhase::Work, kMax), PomodoroPhase::LongBreak, kMax,
       900},
      {"stored lengths of 0 act as 1 s", zero_lengths, at(PomodoroPhase::Work, 0), PomodoroPhase::ShortBreak, 1, 1},
  };
  for (const Case& c : cases) {
    PomodoroState s = c.from;
    // Both flags are set so that one skip shows the difference: waiting is cleared and running is
    // kept.
    s.running = true;
    s.waiting = true;
    pomodoro_skip(s, c.cfg);
    EXPECT_EQ(s.phase, c.phase) << c.what;
    EXPECT_EQ(s.rounds_done, c.rounds_done) << c.what;
    EXPECT_EQ(s.total, c.total) << c.what;
    EXPECT_EQ(s.remaining, c.total) << c.what;
    EXPECT_TRUE(s.running) << c.what << ": skip leaves running alone";
    EXPECT_FALSE(s.waiting) << c.what;
  }
}

TEST(Pomodoro, ResetAndFreshState) {
  TimerCfg cfg = pomodoro_cfg(4, true);
  cfg.work_secs = 0;
  cfg.countdown_secs = 0;
  // An instant other than the default, so the tick check proves that the argument is stored.
  TimersState t = fresh_timers(cfg, Instant{} + 5s);
  EXPECT_EQ(t.countdown.total, 1.0) << "countdown_secs 0 gives 1 s";
  EXPECT_EQ(t.pomodoro.remaining, 1.0);
  EXPECT_EQ(t.timer_mode, TimerMode::Countdown);
  EXPECT_EQ(t.timer_tick, Instant{} + 5s);
  // Each field differs from what reset should leave, and work_secs changes just before the call,
  // so reset has to read the config it is given: 1200 s, not the earlier length.
  t.pomodoro = PomodoroState{900, 12, 4, PomodoroPhase::LongBreak, true, true};
  cfg.work_secs = 1200;
  pomodoro_reset(t.pomodoro, cfg);
  const PomodoroState want{1200, 1200, 0, PomodoroPhase::Work, false, false};
  EXPECT_EQ(t.pomodoro.total, want.total);
  EXPECT_EQ(t.pomodoro.remaining, want.remaining);
  EXPECT_EQ(t.pomodoro.rounds_done, 0u);
  EXPECT_EQ(t.pomodoro.phase, PomodoroPhase::Work);
  EXPECT_FALSE(t.pomodoro.running);
  EXPECT_FALSE(t.pomodoro.waiting);
}

TEST(Countdown, Operations) {
  // The fields are total, remaining, running and finished. With 0.005 s left the countdown counts
  // as used up, so start refills it to 300.
  CountdownState c{300, 0.005, false, false};
  countdown_start(c);
  EXPECT_EQ(c.remaining, 300.0) << "started from almost nothing: the full length";
  EXPECT_TRUE(c.running);
  countdown_pause(c);
  c.remaining = 120;
  countdown_start(c);
  EXPECT_EQ(c.remaining, 120.0) << "resumed where it was";

  c = CountdownState{300, 0, false, true};
  countdown_start(c);
  EXPECT_FALSE(c.running) << "a finished countdown starts again only by again";
  countdown_again(c);
  EXPECT_EQ(c.remaining, 300.0);
  EXPECT_TRUE(c.running);
  EXPECT_FALSE(c.finished);

  // The last argument says whether to stop. False keeps a running countdown going, true leaves it
  // stopped at the new full length.
  countdown_set_length(c, 600, false);
  EXPECT_TRUE(c.running) << "a minute step does not stop it";
  countdown_set_length(c, 900, true);
  EXPECT_EQ(c.total, 900.0);
  EXPECT_EQ(c.remaining, 900.0);
  EXPECT_FALSE(c.running) << "a preset stops it";

  c = CountdownState{300, 12, true, false};
  countdown_reset(c, 0);
  EXPECT_EQ(c.total, 1.0);
  EXPECT_EQ(c.remaining, 1.0);
  EXPECT_FALSE(c.running);
}

TEST(Countdown, FollowsItsSettingOnlyWhenIdleAtFullLength) {
  struct Case {
    const char* what;
    CountdownState from;
    std::uint32_t secs;
    double total;
    double remaining;
  };
  // The setting is taken over only when the countdown is neither running nor finished and has its
  // full length left. 299.995 is 0.005 short of 300 and still counts as full, while a running one
  // is left alone even at exactly 300.
  const std::vector<Case> cases = {
      {"idle at its full 5 min", {300, 300, false, false}, 600, 600, 600},
      {"within 0.01 counts as full", {300, 299.995, false, false}, 600, 600, 600},
      {"paused part-way", {300, 120, false, false}, 600, 300, 120},
      {"running", {300, 300, true, false}, 600, 300, 300},
      {"finished", {300, 0, false, true}, 600, 300, 0},
      {"a length of 0 gives 1 s", {300, 300, false, false}, 0, 1, 1},
  };
  for (const Case& c : cases) {
    CountdownState s = c.from;
    countdown_follow_setting(s, c.secs);
    EXPECT_EQ(s.total, c.total) << c.what;
    EXPECT_EQ(s.remaining, c.remaining) << c.what;
  }
}

TEST(Stopwatch, Operations) {
  StopwatchState s;
  stopwatch_lap(s);
  EXPECT_TRUE(s.laps.empty()) << "a lap while paused adds nothing";
  stopwatch_toggle(s);
  s.elapsed = 10.5;
  stopwatch_lap(s);
  s.elapsed = 25.75;
  stopwatch_lap(s);
  // A lap stores the elapsed time at the press, not the time since the lap before, so the second
  // is 25.75 and not 15.25.
  EXPECT_EQ(s.laps, (std::vector<double>{10.5, 25.75}));
  stopwatch_toggle(s);
  stopwatch_lap(s);
  EXPECT_EQ(s.laps.size(), 2u);
  // Started again so that reset meets a running stopwatch and has to stop it.
  stopwatch_toggle(s);
  stopwatch_reset(s);
  EXPECT_TRUE(s.laps.empty());
  EXPECT_EQ(s.elapsed, 0.0);
  EXPECT_FALSE(s.running) << "reset stops it";
}

TEST(TimerTexts, ClockAndStopwatch) {
  struct Case {
    double seconds;
    const char* clock;
    const char* stopwatch;
  };
  // Both texts cut off and never round up: 59.99 shows 59 and 59.9, so a clock does not reach the
  // next minute early. From 3600 s on both use hours without padding and the stopwatch drops its
  // tenths: 3723.9 is 1 h, 2 min and 3 s. Negative time reads as zero.
  const std::vector<Case> cases = {
      {0, "00:00", "00:00.0"},
      {0.4, "00:00", "00:00.4"},
      {59.9, "00:59", "00:59.9"},
      {59.99, "00:59", "00:59.9"},
      {75.46, "01:15", "01:15.4"},
      {299.5, "04:59", "04:59.5"},
      {3599.99, "59:59", "59:59.9"},
      {3600, "1:00:00", "1:00:00"},
      {3723.9, "1:02:03", "1:02:03"},
      {36000, "10:00:00", "10:00:00"},
      {400000, "111:06:40", "111:06:40"},
      {-5, "00:00", "00:00.0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_timer_clock(c.seconds), c.clock) << c.seconds;
    EXPECT_EQ(format_stopwatch_time(c.seconds), c.stopwatch) << c.seconds;
  }
}

}  // namespace
}  // namespace vtl
