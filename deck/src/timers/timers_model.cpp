/*
 * Works out what the timers page shows and what its main buttons do, without drawing anything. For
 * the countdown and the pomodoro, the state flags are first mapped to one action, and both the
 * label and the press go through that mapping, so a button does what it says. Presses end in the
 * functions of timers.hpp, which change the state. The rest converts between slider minutes and
 * stored seconds and prepares the numbers for the progress bar, the round counter and the lap
 * rows.
 */
#include "timers/timers_model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "config/deck_config.hpp"
#include "timers/timers.hpp"

namespace vtl {

TimersColumn timers_column(float available) {
  TimersColumn c;
  // 1000 px available gives a width of 820 and a margin of 90; 600 px gives the full 600 and no
  // margin.
  c.width = std::min(available, 820.0f);
  c.margin = std::max((available - c.width) / 2.0f, 0.0f);
  return c;
}

std::string timer_mode_label(TimerMode mode, UiLang lang) {
  switch (mode) {
    case TimerMode::Countdown: return tr(lang, "отсчёт", "countdown");
    case TimerMode::Stopwatch: return tr(lang, "секундомер", "stopwatch");
    case TimerMode::Pomodoro: return tr(lang, "помодоро", "pomodoro");
  }
  return {};
}

namespace {

const char* minute_unit(UiLang lang) { return tr(lang, "мин", "min"); }

// u32 of a whole number of seconds; NaN gives 0.
std::uint32_t saturate_u32(double v) {
  if (!(v > 0)) return 0;
  // Clamped before the cast, because converting a double outside the target's range is undefined.
  if (v >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(v);
}

}  // namespace

std::string minutes_value_text(double minutes, UiLang lang) {
  // std::round takes halves away from zero, unlike printf's own rounding.
  char buf[64];
  // Adding 0.0 turns a negative zero into a plain one; otherwise -0.3 would print as "-0".
  std::snprintf(buf, sizeof buf, "%.0f %s", std::round(minutes) + 0.0, minute_unit(lang));
  return buf;
}

CountdownPrimary countdown_primary(const CountdownState& c) {
  if (c.finished) return CountdownPrimary::Again;
  if (c.running) return CountdownPrimary::Pause;
  // Within a hundredth of either end it counts as untouched or used up and offers Start: of 300 s,
  // 120 left gives Resume and 299.995 gives Start.
  if (c.remaining > 0.01 && c.remaining < c.total - 0.01) return CountdownPrimary::Resume;
  return CountdownPrimary::Start;
}

std::string countdown_primary_label(CountdownPrimary action, UiLang lang) {
  switch (action) {
    case CountdownPrimary::Again: return tr(lang, "ещё раз", "again");
    case CountdownPrimary::Pause: return tr(lang, "пауза", "pause");
    case CountdownPrimary::Resume: return tr(lang, "продолжить", "resume");
    case CountdownPrimary::Start: return tr(lang, "старт", "start");
  }
  // Reached only by a value outside the enum, since all four actions return above.
  return {};
}

void press_countdown_primary(CountdownState& c) {
  switch (countdown_primary(c)) {
    case CountdownPrimary::Again: return countdown_again(c);
    case CountdownPrimary::Pause: return countdown_pause(c);
    // Both share one call, as countdown_start goes on from the remaining time and refills only
    // when almost none is left.
    case CountdownPrimary::Resume:
    case CountdownPrimary::Start: return countdown_start(c);
  }
}

// Raising to 120 before subtracting keeps the unsigned value from wrapping: both 0 and 90 give 60.
std::uint32_t minus_one_minute(std::uint32_t secs) { return std::max<std::uint32_t>(secs, 120) - 60; }
std::uint32_t plus_one_minute(std::uint32_t secs) { return std::min<std::uint32_t>(secs, 10740) + 60; }

std::string minute_step_label(int sign, UiLang lang) {
  // The literal is split after the minus sign because a hex escape takes in every hex digit that
  // follows, and the "1" is one.
  return std::string(sign < 0 ? "\xe2\x88\x92" "1 " : "+1 ") + minute_unit(lang);
}

std::string preset_label(std::uint32_t minutes, UiLang lang) {
  return std::to_string(minutes) + " " + minute_unit(lang);
}

bool preset_selected(std::uint32_t minutes, std::uint32_t secs) {
  // Widened to 64 bits so that a large minute count cannot wrap round to a false match. A length
  // of 90 s matches no whole minute.
  return static_cast<std::uint64_t>(minutes) * 60 == secs;
}

WholeProgress countdown_progress(const CountdownState& c) {
  auto whole = [](double v) { return static_cast<std::uint64_t>(saturate_u32(std::floor(v))); };
  // The total is at least 1, so the bar never gets an empty range. With 299.5 of 300 s left the
  // elapsed part is 0.5, shown as 0.
  return {whole(std::max(c.total - c.remaining, 0.0)), whole(std::max(c.total, 1.0))};
}

std::uint32_t countdown_secs_from_minutes(double minutes) {
  const double secs = std::round(minutes * 60.0);
  return std::max<std::uint32_t>(saturate_u32(secs), 60);
}

// No lower bound is applied here; a stored 0 becomes 1 s in timer_length when a phase starts.
std::uint32_t pomodoro_secs_from_minutes(double minutes) { return saturate_u32(std::trunc(minutes * 60.0)); }

std::string pomodoro_phase_name(PomodoroPhase phase, UiLang lang) {
  switch (phase) {
    case PomodoroPhase::Work: return tr(lang, "работа", "work");
    case PomodoroPhase::ShortBreak: return tr(lang, "перерыв", "break");
    case PomodoroPhase::LongBreak: return tr(lang, "длинный перерыв", "long break");
  }
  return {};
}

Colour pomodoro_phase_colour(PomodoroPhase phase, const Palette& p) {
  switch (phase) {
    case PomodoroPhase::Work: return p.accent;
    case PomodoroPhase::ShortBreak: return p.good;
    case PomodoroPhase::LongBreak: return p.warn;
  }
  return p.accent;
}

RoundCounter round_counter(const PomodoroState& state, const TimerCfg& cfg) {
  RoundCounter r;
  r.squares = std::max<std::uint32_t>(cfg.rounds, 1);
  // Capped because the rounds setting can be lowered mid-cycle: 5 done with 3 squares shows 3
  // filled.
  r.filled = std::min(state.rounds_done, r.squares);
  // With 2 of 4 rounds done, work shows round 3, the one under way, while a break shows round 2,
  // the one just finished.
  r.current = state.phase == PomodoroPhase::Work ? std::min(r.filled + 1, r.squares) : std::max<std::uint32_t>(r.filled, 1);
  return r;
}

std::string round_counter_text(const RoundCounter& r, UiLang lang) {
  return std::string(tr(lang, "раунд", "round")) + " " + std::to_string(r.current) + "/" + std::to_string(r.squares);
}

PomodoroPrimary pomodoro_primary(const PomodoroState& state) {
  if (state.running) return PomodoroPrimary::Pause;
  if (state.waiting) return PomodoroPrimary::Next;
  return PomodoroPrimary::Start;
}

std::string pomodoro_primary_label(PomodoroPrimary action, UiLang lang) {
  switch (action) {
    case PomodoroPrimary::Pause: return tr(lang, "пауза", "pause");
    case PomodoroPrimary::Next: return tr(lang, "дальше", "next");
    case PomodoroPrimary::Start: return tr(lang, "старт", "start");
  }
  return {};
}

void press_pomodoro_primary(PomodoroState& state, const TimerCfg& cfg) {
  switch (pomodoro_primary(state)) {
    case PomodoroPrimary::Next: return pomodoro_next(state, cfg);
    case PomodoroPrimary::Pause:
    case PomodoroPrimary::Start: return pomodoro_toggle(state);
  }
}

StopwatchFirstButton stopwatch_first_button(const StopwatchState& s, UiLang lang) {
  if (s.running) return {tr(lang, "пауза", "pause"), false};
  if (s.elapsed > 0) return {tr(lang, "продолжить", "resume"), true};
  return {tr(lang, "старт", "start"), true};
}

LapRow lap_row_at(const std::vector<double>& laps, std::size_t position) {
  // The position must be below the number of laps, or the unsigned subtraction wraps. For laps 10,
  // 25 and 31.5, position 0 gives lap 3 with a difference of 6.5.
  const std::size_t n = laps.size() - 1 - position;
  return {n + 1, laps[n], n == 0 ? laps[0] : laps[n] - laps[n - 1]};
}

LapRowTexts lap_row_texts(const LapRow& row) {
  // The plus sign can be fixed: elapsed grows while steps are not negative, and a reset clears the
  // laps along with it.
  return {std::string("#").append(std::to_string(row.number)), format_stopwatch_time(row.split),
          std::string("+").append(format_stopwatch_time(row.difference))};
}

}  // namespace vtl
