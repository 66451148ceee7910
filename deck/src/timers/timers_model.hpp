#pragma once
// The decisions of the timers page, free of the toolkit: labels, bounds,
// the value texts, the column, the round counter and the lap rows.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "i18n/tr.hpp"
#include "theme/palette.hpp"
#include "timers/timers_state.hpp"

namespace vtl {

struct TimerCfg;

// ---- the page ----

struct TimersColumn {
  float width = 0;
  float margin = 0;
};
// At most 820 px wide, centred in the available width.
TimersColumn timers_column(float available);

// The chips' texts by mode.
std::string timer_mode_label(TimerMode mode, UiLang lang);

// A value of minutes as "{:.0} {}": whole minutes, halves away from zero.
std::string minutes_value_text(double minutes, UiLang lang);

// ---- countdown ----

enum class CountdownPrimary : std::uint8_t { Again, Pause, Resume, Start };
CountdownPrimary countdown_primary(const CountdownState& c);
std::string countdown_primary_label(CountdownPrimary action, UiLang lang);
// What a tap on the primary button does.
void press_countdown_primary(CountdownState& c);

// The minute steps: never below 60 s, never above 10800 s.
std::uint32_t minus_one_minute(std::uint32_t secs);
std::uint32_t plus_one_minute(std::uint32_t secs);
// "−1 min" / "+1 min" (the minus is U+2212).
std::string minute_step_label(int sign, UiLang lang);

inline constexpr std::array<std::uint32_t, 8> kCountdownPresetMinutes{1, 3, 5, 10, 15, 25, 45, 60};
std::string preset_label(std::uint32_t minutes, UiLang lang);
bool preset_selected(std::uint32_t minutes, std::uint32_t secs);

// The progress bar's whole seconds: elapsed of total.
struct WholeProgress {
  std::uint64_t value = 0;
  std::uint64_t total = 0;
};
WholeProgress countdown_progress(const CountdownState& c);

// The own-length slider's value written back: the nearest whole second
// (halves away from zero), at least 60, within u32.
std::uint32_t countdown_secs_from_minutes(double minutes);
// The pomodoro's length sliders: cut to a whole second, within u32.
std::uint32_t pomodoro_secs_from_minutes(double minutes);

// ---- pomodoro ----

std::string pomodoro_phase_name(PomodoroPhase phase, UiLang lang);
Colour pomodoro_phase_colour(PomodoroPhase phase, const Palette& p);

struct RoundCounter {
  std::uint32_t squares = 1;  // max(rounds, 1)
  std::uint32_t filled = 0;   // min(rounds_done, squares)
  std::uint32_t current = 1;  // the round shown in "round {}/{}"
};
RoundCounter round_counter(const PomodoroState& state, const TimerCfg& cfg);
std::string round_counter_text(const RoundCounter& r, UiLang lang);

enum class PomodoroPrimary : std::uint8_t { Pause, Next, Start };
PomodoroPrimary pomodoro_primary(const PomodoroState& state);
std::string pomodoro_primary_label(PomodoroPrimary action, UiLang lang);
void press_pomodoro_primary(PomodoroState& state, const TimerCfg& cfg);

// ---- stopwatch ----

struct StopwatchFirstButton {
  std::string label;
  bool selected = false;
};
StopwatchFirstButton stopwatch_first_button(const StopwatchState& s, UiLang lang);

// One row of the laps list; rows are shown newest first.
struct LapRow {
  std::size_t number = 0;  // the oldest lap is #1
  double split = 0;
  double difference = 0;
};
// The row shown at `position` from the top (0 = the newest lap).
LapRow lap_row_at(const std::vector<double>& laps, std::size_t position);

struct LapRowTexts {
  std::string number;      // "#3"
  std::string split;       // "00:31.2"
  std::string difference;  // "+00:05.5"
};
LapRowTexts lap_row_texts(const LapRow& row);

}  // namespace vtl
