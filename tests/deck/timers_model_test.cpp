// The timers page's rules without a window: bounds, labels, value texts,
// the column, the round counter and the lap rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/deck_config.hpp"
#include "timers/timers.hpp"
#include "timers/timers_model.hpp"

namespace vtl {
namespace {

// Label checks use English; Russian is passed explicitly where a translated unit is checked.
constexpr UiLang kEn = UiLang::English;

TEST(CountdownRules, MinuteStepsStayWithinOneMinuteAndThreeHours) {
  struct Case {
    std::uint32_t secs, minus, plus;
  };
  // Minus has a floor of 60 and plus a ceiling of 10800: 90 goes down to 60, 10750 goes up to
  // 10800. Minus does not apply the ceiling, so the largest value just loses 60. Plus on that
  // value must not wrap round to a small number.
  for (const Case& c : {Case{60, 60, 120}, Case{90, 60, 150}, Case{120, 60, 180}, Case{300, 240, 360},
                        Case{10740, 10680, 10800}, Case{10750, 10690, 10800}, Case{10800, 10740, 10800},
                        Case{0, 60, 60}, Case{4294967295u, 4294967235u, 10800}}) {
    EXPECT_EQ(minus_one_minute(c.secs), c.minus) << c.secs;
    EXPECT_EQ(plus_one_minute(c.secs), c.plus) << c.secs;
  }
  // The sign is U+2212, the real minus, not a hyphen. The two adjacent literals join into one
  // string.
  EXPECT_EQ(minute_step_label(-1, kEn), "\u2212" "1 min");
  EXPECT_EQ(minute_step_label(+1, kEn), "+1 min");
  EXPECT_EQ(minute_step_label(-1, UiLang::Russian), "\u2212" "1 мин");
}

TEST(CountdownRules, PrimaryButtonByState) {
  struct Case {
    CountdownState state;
    const char* label;
  };
  // Both ends have a tolerance of about 0.01 s. 299.995 counts as untouched and 0.005 as used up,
  // so both offer start, while 299.98 and 0.02 are part-way and offer resume.
  const std::vector<Case> cases = {
      {{300, 300, false, false}, "start"},  {{300, 299.995, false, false}, "start"},
      {{300, 299.98, false, false}, "resume"}, {{300, 120, false, false}, "resume"},
      {{300, 0.02, false, false}, "resume"}, {{300, 0.005, false, false}, "start"},
      {{300, 120, true, false}, "pause"},    {{300, 0, false, true}, "again"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(countdown_primary_label(countdown_primary(c.state), kEn), c.label)
        << c.state.remaining << (c.state.running ? " running" : "");

  // The press acts on the state it finds, so the same call first restarts a finished countdown and
  // then pauses it.
  CountdownState s{300, 0, false, true};
  press_countdown_primary(s);
  EXPECT_TRUE(s.running);
  EXPECT_EQ(s.remaining, 300.0) << "again: from the full length";
  press_countdown_primary(s);
  EXPECT_FALSE(s.running) << "pause";
}

TEST(CountdownRules, ProgressInWholeSeconds) {
  struct Case {
    double total, remaining;
    std::uint64_t value, of;
  };
  // The value is elapsed time cut to whole seconds: 300 - 150.2 = 149.8 gives 149. More remaining
  // than total gives 0, which matters because the result is unsigned, and a total of 0.5 becomes 1
  // so the bar never has a zero length.
  for (const Case& c : {Case{300, 299.5, 0, 300}, Case{300, 0, 300, 300}, Case{300, 150.2, 149, 300},
                        Case{0.5, 0.5, 0, 1}, Case{300, 301, 0, 300}}) {
    const WholeProgress p = countdown_progress({c.total, c.remaining, true, false});
    EXPECT_EQ(p.value, c.value) << c.total << "/" << c.remaining;
    EXPECT_EQ(p.total, c.of) << c.total << "/" << c.remaining;
  }
}

TEST(CountdownRules, PresetsAndTheOwnLengthSlider) {
  EXPECT_EQ(kCountdownPresetMinutes, (std::array<std::uint32_t, 8>{1, 3, 5, 10, 15, 25, 45, 60}));
  EXPECT_EQ(preset_label(25, kEn), "25 min");
  EXPECT_TRUE(preset_selected(5, 300));
  // A preset is selected only on an exact match in seconds, so 90 s lights neither 1 nor 3
  // minutes.
  for (std::uint32_t m : kCountdownPresetMinutes) EXPECT_FALSE(preset_selected(m, 90)) << m;

  // The value text rounds halves away from zero, as the write-back does.
  struct Text {
    double minutes;
    const char* text;
  };
  // 2.5 is the telling value: rounding halves to even would print 2 min.
  for (const Text& t : {Text{1.5, "2 min"}, Text{2.5, "3 min"}, Text{0.5, "1 min"}, Text{25, "25 min"},
                        Text{1.49, "1 min"}, Text{180, "180 min"}})
    EXPECT_EQ(minutes_value_text(t.minutes, kEn), t.text) << t.minutes;
  EXPECT_EQ(minutes_value_text(2.5, UiLang::Russian), "3 мин");

  struct Back {
    double minutes;
    std::uint32_t secs;
  };
  // Minutes become seconds rounded to the nearest, with a floor of 60: 2 min plus half a second is
  // 120.5 s and gives 121, 0.5 min gives 60. Values too big for 32 bits stop at the maximum; the
  // three-hour limit of plus is not applied here.
  for (const Back& b : {Back{10, 600}, Back{1, 60}, Back{0.5, 60}, Back{1.5, 90}, Back{2.0 + 0.5 / 60, 121},
                        Back{180, 10800}, Back{1e12, 4294967295u}})
    EXPECT_EQ(countdown_secs_from_minutes(b.minutes), b.secs) << b.minutes;
  // Phase lengths are cut and not rounded, so 59.99 s gives 59. There is no one-minute floor
  // either: zero and negative minutes give 0.
  for (const Back& b : {Back{25, 1500}, Back{59.0 / 60 + 0.99 / 60, 59}, Back{0, 0}, Back{-3, 0},
                        Back{1e12, 4294967295u}})
    EXPECT_EQ(pomodoro_secs_from_minutes(b.minutes), b.secs) << b.minutes;
}

TEST(TimersPageRules, ColumnAtMost820Centred) {
  struct Case {
    float available, width, margin;
  };
  // The margin is half of what the column leaves over: (1280 - 820) / 2 = 230. At 820 or less the
  // column takes the full width.
  for (const Case& c : {Case{600, 600, 0}, Case{1280, 820, 230}, Case{820, 820, 0}, Case{1000, 820, 90}}) {
    const TimersColumn col = timers_column(c.available);
    EXPECT_EQ(col.width, c.width) << c.available;
    EXPECT_EQ(col.margin, c.margin) << c.available;
  }
}

TEST(PomodoroRules, RoundCounter) {
  struct Case {
    const char* what;
    std::uint32_t rounds, done;
    PomodoroPhase phase;
    std::uint32_t squares, filled;
    const char* text;
  };
  // There is at least one square, and filled is the done count limited to the squares. The text
  // names the round in progress: during work that is done + 1, so 3 done reads 4/4, and during a
  // break it is the round just finished, so 1 done reads 1/4. It is held between 1 and the number
  // of squares.
  const std::vector<Case> cases = {
      {"first work phase", 4, 0, PomodoroPhase::Work, 4, 0, "round 1/4"},
      {"the break after it", 4, 1, PomodoroPhase::ShortBreak, 4, 1, "round 1/4"},
      {"the long break", 4, 4, PomodoroPhase::LongBreak, 4, 4, "round 4/4"},
      {"last work phase", 4, 3, PomodoroPhase::Work, 4, 3, "round 4/4"},
      {"rounds lowered below the count", 3, 5, PomodoroPhase::Work, 3, 3, "round 3/3"},
      {"rounds 0", 0, 0, PomodoroPhase::Work, 1, 0, "round 1/1"},
      {"a break with nothing done yet (skipped long break)", 4, 0, PomodoroPhase::ShortBreak, 4, 0, "round 1/4"},
  };
  for (const Case& c : cases) {
    TimerCfg cfg;
    cfg.rounds = c.rounds;
    PomodoroState s;
    s.rounds_done = c.done;
    s.phase = c.phase;
    const RoundCounter r = round_counter(s, cfg);
    EXPECT_EQ(r.squares, c.squares) << c.what;
    EXPECT_EQ(r.filled, c.filled) << c.what;
    EXPECT_EQ(round_counter_text(r, kEn), c.text) << c.what;
  }
}

TEST(PomodoroRules, PrimaryButtonAndPhaseLook) {
  const TimerCfg cfg;
  PomodoroState s;
  EXPECT_EQ(pomodoro_primary_label(pomodoro_primary(s), kEn), "start");
  press_pomodoro_primary(s, cfg);
  EXPECT_EQ(pomodoro_primary_label(pomodoro_primary(s), kEn), "pause");
  // A work phase that has run out and waits: the button becomes next, and pressing it also starts
  // the break.
  s = PomodoroState{1500, 0, 0, PomodoroPhase::Work, false, true};
  EXPECT_EQ(pomodoro_primary_label(pomodoro_primary(s), kEn), "next");
  press_pomodoro_primary(s, cfg);
  EXPECT_EQ(s.phase, PomodoroPhase::ShortBreak);
  EXPECT_TRUE(s.running);

  Palette p{};
  // Three different colours, so a phase mapped to the wrong one fails.
  p.accent = rgb(1, 0, 0);
  p.good = rgb(2, 0, 0);
  p.warn = rgb(3, 0, 0);
  EXPECT_EQ(pomodoro_phase_colour(PomodoroPhase::Work, p), p.accent);
  EXPECT_EQ(pomodoro_phase_colour(PomodoroPhase::ShortBreak, p), p.good);
  EXPECT_EQ(pomodoro_phase_colour(PomodoroPhase::LongBreak, p), p.warn);
  EXPECT_EQ(pomodoro_phase_name(PomodoroPhase::LongBreak, kEn), "long break");
}

TEST(StopwatchRules, FirstButtonAndLapRows) {
  struct Case {
    StopwatchState s;
    const char* label;
    bool selected;
  };
  // The state lists laps, elapsed and running. Start shows only when stopped at zero, and the
  // button is selected whenever the stopwatch is not running.
  for (const Case& c : {Case{{{}, 0, false}, "start", true}, Case{{{}, 75.46, true}, "pause", false},
                        Case{{{}, 3723.9, false}, "resume", true}, Case{{{}, 0, true}, "pause", false}}) {
    const StopwatchFirstButton b = stopwatch_first_button(c.s, kEn);
    EXPECT_EQ(b.label, c.label) << c.s.elapsed;
    EXPECT_EQ(b.selected, c.selected) << c.s.elapsed;
  }

  const std::vector<double> laps{10.5, 25.75, 31.25};
  // Row 0 is the newest lap, while the numbers keep the order of the presses. The difference is
  // taken from the lap before, 31.25 - 25.75 = 5.5, and for the first lap from zero. Tenths are
  // cut, so 15.25 shows as 15.2.
  const std::vector<std::vector<std::string>> want = {
      {"#3", "00:31.2", "+00:05.5"}, {"#2", "00:25.7", "+00:15.2"}, {"#1", "00:10.5", "+00:10.5"}};
  for (std::size_t i = 0; i < laps.size(); ++i) {
    const LapRowTexts t = lap_row_texts(lap_row_at(laps, i));
    EXPECT_EQ((std::vector<std::string>{t.number, t.split, t.difference}), want[i]) << i;
  }
}

}  // namespace
}  // namespace vtl
