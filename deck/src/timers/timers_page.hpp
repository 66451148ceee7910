#pragma once
// The timers page: the mode chips and the countdown, stopwatch and
// pomodoro panels. Thin drawing over timers_model and the engine.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/clock.hpp"
#include "i18n/tr.hpp"
#include "theme/palette.hpp"
#include "timers/timers_state.hpp"

namespace vtl {

struct DeckApp;

// The page body: title, chips and the panel of the mode noted before the
// chips. Keeps an idle countdown at its length setting, saves a changed
// length through the deferred save, and asks for a frame within 100 ms
// while a timer runs.
void timers_page(DeckApp& app, const Palette& p, Instant now);

// The panels, each in a column of `width` after `margin` px.
void countdown_page(float margin, float width, const Palette& p, CountdownState& state, UiLang lang,
                    std::uint32_t& secs, bool& changed);
void pomodoro_page(float margin, float width, const Palette& p, DeckApp& app, UiLang lang, Instant now);
void stopwatch_page(float margin, float width, const Palette& p, StopwatchState& stopwatch, UiLang lang);

// The stopwatch panel's pieces.
void stopwatch_buttons(StopwatchState& stopwatch, UiLang lang, const Palette& p, float button_width);
void stopwatch_laps_header(UiLang lang, const Palette& p, const StopwatchState& stopwatch);
// Only the rows in view are laid out; the list scrolls inside at most 300 px.
void stopwatch_laps_list(const StopwatchState& stopwatch, const Palette& p);
void stopwatch_lap_row(std::size_t index, const Palette& p, double split, double difference);

}  // namespace vtl
