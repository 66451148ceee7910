/*
 * Draws the timers page with Dear ImGui: a header, three mode chips and the panel of the chosen
 * mode in a centred column. A button is drawn and acted on in the same call, so a tap changes the
 * state at once, and whatever is drawn later in that frame already sees it. Labels and decisions
 * come from the model functions and state changes from the timer functions, while edited settings
 * go to app.config.timers and are followed by mark_save_due. The page does not advance the time;
 * it only asks for further frames while a timer runs. The macro has to be defined before the ImGui
 * headers are included.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "timers/timers_page.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "app/config_save.hpp"
#include "app/deck_app.hpp"
#include "app/window.hpp"
#include "pages/look.hpp"
#include "pages/page_kit.hpp"
#include "theme/widgets.hpp"
#include "theme/widgets_internal.hpp"
#include "timers/timers.hpp"
#include "timers/timers_model.hpp"

namespace vtl {
namespace {

// The dummy is an item like the others, so ImGui's own item spacing comes on top of these pixels.
void space(float px) { ImGui::Dummy(ImVec2(0.0f, px)); }

// Moves the cursor so that an item `width` px wide sits in the middle of
// the width left on the line.
void centre_next(float width) {
  const float avail = ImGui::GetContentRegionAvail().x;
  // An item wider than the line stays at the left edge instead of being pushed out past it. With
  // 500 px free, one of 300 px moves right by 100.
  if (avail > width) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (avail - width) * 0.5f);
}

void centred_label(const StyledText& t) {
  centre_next(styled_text_size(t).x);
  styled_label(t);
}

StyledText bold(std::string text, float size, Colour colour) {
  StyledText t = sized_text(std::move(text), size, colour);
  t.strong = true;
  return t;
}

void centred_digits(const std::string& text, Colour colour) {
  // This text is only measured; big_digits_label does the drawing. Size, weight and family must
  // match what it draws, or the digits sit off centre.
  StyledText t = bold(text, 92.0f, colour);
  t.family = FontFamily::Monospace;
  centre_next(styled_text_size(t).x);
  big_digits_label(text, colour);
}

// The kit's option look at `size` px, at least `min`; a disabled one is
// dimmed and takes no taps. Noted under its label for scripted taps.
bool option_button(Role role, const Palette& p, const std::string& label, bool selected, ImVec2 min,
                   float size = 15.0f, bool enabled = true, bool strong = true) {
  kit::ButtonLook look = kit::choice_look(p, label, selected, size);
  look.text.strong = strong;
  look.min = min;
  look.enabled = enabled;
  const Response r = kit::framed_button(role, look);
  note_control(label, r.rect);
  // Checked here as well, so a disabled button reports no tap whatever the kit returns.
  return enabled && r.tapped;
}

// The callers divide what is left after the gaps, which in a narrow window can come out tiny or
// even negative, hence the lower bound.
ImVec2 wide(float width) { return ImVec2(std::max(width, 64.0f), 44.0f); }

std::function<std::string(float)> minutes_text(UiLang lang) {
  // The language is captured by value because the returned function outlives this call.
  return [lang](float v) { return minutes_value_text(v, lang); };
}

// ---- countdown ----

void countdown_card(const Palette& p, CountdownState& state, UiLang lang, std::uint32_t& secs, bool& changed) {
  if (state.finished) {
    centred_label(bold(tr(lang, "время вышло", "time is up"), 18.0f, p.warn));
    space(2);
  }
  // Digits and bar are drawn before the buttons, so a tap below shows in them from the next frame.
  // Finished wins over running in the choice of colour.
  centred_digits(format_timer_clock(state.remaining), state.finished ? p.warn : state.running ? p.accent : p.strong);
  space(8);
  const WholeProgress progress = countdown_progress(state);
  // Only the cursor moves here, and progress_bar is given no width, so these limits must match the
  // width it takes for the bar to be centred.
  centre_next(std::clamp(ImGui::GetContentRegionAvail().x, 140.0f, 460.0f));
  progress_bar(p, progress.value, progress.total, "");
  space(14);

  // The 16 px are the two 8 px gaps between three buttons: a card 460 px wide gives 148 px each.
  const float w = (ImGui::GetContentRegionAvail().x - 16.0f) / 3.0f;
  // Read before the start button is handled, so the minute steps stay as they were for the frame
  // in which it is tapped.
  const bool idle = !state.running;  // the minute steps wait while it runs
  if (option_button(Role("start"), p, countdown_primary_label(countdown_primary(state), lang), true, wide(w)))
    press_countdown_primary(state);
  ImGui::SameLine(0.0f, 8.0f);
  if (option_button(Role("minute less"), p, minute_step_label(-1, lang), false, wide(w), 15.0f, idle)) {
    // The step works on the set length, not on the time left: paused at 2:00 of 5:00, one minute
    // less gives a fresh 4:00. The caller stores secs once changed is set.
    secs = minus_one_minute(secs);
    countdown_set_length(state, secs, false);
    changed = true;
  }
  ImGui::SameLine(0.0f, 8.0f);
  if (option_button(Role("minute more"), p, minute_step_label(+1, lang), false, wide(w), 15.0f, idle)) {
    secs = plus_one_minute(secs);
    countdown_set_length(state, secs, false);
    changed = true;
  }
  space(8);
  centre_next(wide(w).x);
  // Uses secs as it stands now, including a minute step taken earlier in the same frame.
  if (option_button(Role("reset"), p, tr(lang, "сброс", "reset"), false, wide(w))) countdown_reset(state, secs);
}

void presets_card(const Palette& p, CountdownState& state, UiLang lang, std::uint32_t& secs, bool& changed) {
  styled_label(caption_text(tr(lang, "пресеты", "presets"), p.faint));
  space(4);
  FlowRow row;
  const float pad = kit::style_extras().button_padding.x;
  for (std::uint32_t minutes : kCountdownPresetMinutes) {
    const std::string label = preset_label(minutes, lang);
    // The row learns the chip's width before the chip is drawn, so the 13 px text and the 58 px
    // minimum must agree with those passed to option_button below.
    row.next(std::max(label_width(label, 13.0f) + 2.0f * pad, 58.0f));
    // Built from the number rather than the label, so it differs for each chip and is the same in
    // both languages.
    const Role role("preset " + std::to_string(minutes));
    if (option_button(role, p, label, preset_selected(minutes, secs), ImVec2(58, 34), 13.0f, true, false)) {
      secs = minutes * 60;
      // Presets can be tapped while the countdown runs; passing true stops it at the new full
      // length, ready for a start.
      countdown_set_length(state, secs, true);
      changed = true;
    }
  }
  space(6);
  // The slider edits this copy, and secs is rewritten only on a change, so merely showing a length
  // of 90 s as 1.5 minutes does not alter it.
  float minutes = static_cast<float>(secs) / 60.0f;
  if (float_slider_row(Role("length"), p, tr(lang, "своя длина, мин", "your own length, min"), minutes, 1, 180, 1,
                       minutes_text(lang))
          .changed) {
    // The countdown itself follows on the next frame, when it is idle.
    secs = countdown_secs_from_minutes(minutes);
    changed = true;
  }
}

// ---- pomodoro ----

void round_counter_row(const RoundCounter& r, Colour colour, const Palette& p, UiLang lang) {
  const StyledText text = sized_text(round_counter_text(r, lang), 11.0f, p.muted);
  // Squares past the width would only run off the card (a hand-edited
  // rounds value); the text still tells the count.
  const float avail = ImGui::GetContentRegionAvail().x;
  const float text_w = styled_text_size(text).x + 8.0f;
  // A square takes 14 px plus a 2 px gap, and the last one needs no gap, hence the + 2. With 300
  // px free and 60 for the text, 242 / 16 gives 15 squares. At least one is kept.
  const auto fit = static_cast<std::uint32_t>(std::max((avail - text_w + 2.0f) / 16.0f, 1.0f));
  const std::uint32_t squares = std::min(r.squares, fit);
  centre_next(static_cast<float>(squares) * 16.0f - 2.0f + text_w);
  for (std::uint32_t i = 0; i < squares; ++i) {
    if (i > 0) ImGui::SameLine(0.0f, 2.0f);
    status_square(colour, i < r.filled, 14.0f);
  }
  ImGui::SameLine(0.0f, 8.0f);
  // Half of the 3 px between the 14 px squares and the 11 px text, to bring the text nearer their
  // middle.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 1.5f);
  styled_label(text);
}

void pomodoro_card(const Palette& p, PomodoroState& st, const TimerCfg& cfg, UiLang lang) {
  const Colour colour = pomodoro_phase_colour(st.phase, p);
  centred_label(bold(pomodoro_phase_name(st.phase, lang), 15.0f, colour));
  space(2);
  centred_digits(format_timer_clock(st.remaining), colour);
  space(6);
  round_counter_row(round_counter(st, cfg), colour, p, lang);
  space(10);
  // Two buttons with one 10 px gap between them.
  const float w = (ImGui::GetContentRegionAvail().x - 10.0f) / 2.0f;
  if (option_button(Role("start"), p, pomodoro_primary_label(pomodoro_primary(st), lang), true, wide(w)))
    press_pomodoro_primary(st, cfg);
  ImGui::SameLine(0.0f, 10.0f);
  // This works in any state. While the pomodoro waits, it moves to the next phase but leaves it
  // paused, whereas the main button also starts it.
  if (option_button(Role("skip"), p, tr(lang, "пропустить", "skip"), false, wide(w))) pomodoro_skip(st, cfg);
  space(6);
  centre_next(240.0f);
  if (option_button(Role("reset"), p, tr(lang, "сбросить помодоро", "reset the pomodoro"), false, wide(240.0f)))
    pomodoro_reset(st, cfg);
}

struct LengthSlider {
  const char* role;
  const char* ru;
  const char* en;
  // A pointer to member lets one loop read and write different settings; the bounds beside it are
  // in minutes, the field in seconds.
  std::uint32_t TimerCfg::*field;
  float min, max;
};
constexpr LengthSlider kLengthSliders[] = {
    {"work", "работа, мин", "work, min", &TimerCfg::work_secs, 5, 60},
    {"break", "перерыв, мин", "break, min", &TimerCfg::short_secs, 1, 30},
    {"long break", "длинный перерыв, мин", "long break, min", &TimerCfg::long_secs, 5, 60},
};

// The live settings; true when one of them changed.
bool pomodoro_settings_card(const Palette& p, TimerCfg& live, UiLang lang) {
  bool changed = false;
  styled_label(caption_text(tr(lang, "настройки помодоро", "pomodoro settings"), p.faint));
  for (const LengthSlider& s : kLengthSliders) {
    float minutes = static_cast<float>(live.*s.field) / 60.0f;
    if (float_slider_row(Role(s.role), p, tr(lang, s.ru, s.en), minutes, s.min, s.max, 1, minutes_text(lang)).changed) {
      // Only the setting changes. The phase under way keeps its length, and the new value is taken
      // up when a phase of that kind next begins or, for work, on a reset.
      live.*s.field = pomodoro_secs_from_minutes(minutes);
      changed = true;
    }
  }
  if (int_slider_row(Role("rounds"), p, tr(lang, "раундов до длинного перерыва", "rounds before the long break"),
                     live.rounds, 1, 12)
          .changed)
    changed = true;
  space(6);
  FlowRow row;
  // The |= evaluates its right side even when changed is already true. A short-circuiting || would
  // leave the switch undrawn in that frame.
  changed |= switch_item(row, p, live.auto_start,
                         tr(lang, "начинать следующую фазу сам", "start the next phase by itself"), 14.0f, 13.0f);
  changed |= switch_item(row, p, live.sound, tr(lang, "звук в конце", "sound at the end"), 0.0f, 13.0f);
  return changed;
}

// Shared by the list, which computes scroll positions from it, and by the row, which must take up
// exactly this height.
constexpr float kLapRowHeight = 26.0f;

}  // namespace

// ---- the panels ----

void countdown_page(float margin, float width, const Palette& p, CountdownState& state, UiLang lang,
                    std::uint32_t& secs, bool& changed) {
  // Both cards work on the same secs, so a minute step in the first already moves the preset
  // highlight and the slider in the second.
  in_column(margin, width, [&] {
    section_card(p, [&] { countdown_card(p, state, lang, secs, changed); });
    section_card(p, [&] { presets_card(p, state, lang, secs, changed); });
  });
}

void pomodoro_page(float margin, float width, const Palette& p, DeckApp& app, UiLang lang, Instant now) {
  // The counter and the buttons see this frame's settings; a change made
  // below shows from the next frame on.
  const TimerCfg cfg = app.config.timers;
  in_column(margin, width, [&] {
    section_card(p, [&] { pomodoro_card(p, app.timers.pomodoro, cfg, lang); });
    section_card(p, [&] {
      // Called only on a change, so frames without an edit do not schedule a save.
      if (pomodoro_settings_card(p, app.config.timers, lang)) mark_save_due(app, now);
    });
  });
}

void stopwatch_page(float margin, float width, const Palette& p, StopwatchState& stopwatch, UiLang lang) {
  in_column(margin, width, [&] {
    section_card(p, [&] {
      centred_digits(format_stopwatch_time(stopwatch.elapsed), stopwatch.running ? p.accent : p.strong);
      space(14);
      // The 16 px stand for the two 8 px gaps that stopwatch_buttons puts between its three
      // buttons.
      stopwatch_buttons(stopwatch, lang, p, (ImGui::GetContentRegionAvail().x - 16.0f) / 3.0f);
    });
    section_card(p, [&] {
      stopwatch_laps_header(lang, p, stopwatch);
      if (!stopwatch.laps.empty()) {
        stopwatch_laps_list(stopwatch, p);
      } else {
        styled_label(sized_text(tr(lang, "нажмите «круг» на ходу — разница с предыдущим появится здесь",
                                   "press \"lap\" while running — the difference from the previous one shows here"),
                                12.0f, p.muted),
                     true);
      }
    });
  });
}

void stopwatch_buttons(StopwatchState& s, UiLang lang, const Palette& p, float button_width) {
  // Taken before any tap is handled, so the label stays the same for this frame even when the tap
  // flips the state.
  const StopwatchFirstButton first = stopwatch_first_button(s, lang);
  if (option_button(Role("start"), p, first.label, first.selected, wide(button_width))) stopwatch_toggle(s);
  ImGui::SameLine(0.0f, 8.0f);
  // The button is not dimmed while the stopwatch stands still; stopwatch_lap ignores the tap then.
  if (option_button(Role("lap"), p, tr(lang, "круг", "lap"), false, wide(button_width))) stopwatch_lap(s);
  ImGui::SameLine(0.0f, 8.0f);
  if (option_button(Role("reset"), p, tr(lang, "сброс", "reset"), false, wide(button_width))) stopwatch_reset(s);
}

void stopwatch_laps_header(UiLang lang, const Palette& p, const StopwatchState& s) {
  styled_label(caption_text(tr(lang, "круги", "laps"), p.faint));
  const StyledText count = sized_text(std::to_string(s.laps.size()), 11.0f, p.faint);
  ImGui::SameLine();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float right = at.x + ImGui::GetContentRegionAvail().x;
  // Puts the count against the right edge, but never left of where the caption ended, so the two
  // do not overlap in a narrow card.
  ImGui::SetCursorScreenPos(ImVec2(std::max(right - styled_text_size(count).x, at.x), at.y));
  styled_label(count);
}

void stopwatch_laps_list(const StopwatchState& s, const Palette& p) {
  const float pitch = kLapRowHeight + ImGui::GetStyle().ItemSpacing.y;
  // The list grows with the laps up to 300 px and scrolls from there on; with 4 px of item spacing
  // that is reached at ten rows.
  const float height = std::min(pitch * static_cast<float>(s.laps.size()), 300.0f);
  ImGui::BeginChild("##stopwatch-laps", ImVec2(0.0f, height), false, ImGuiWindowFlags_NoBackground);
  // A finger dragged over the list scrolls it, as the page scrolls.
  const ImGuiIO& io = ImGui::GetIO();
  if (ImGui::IsWindowHovered() && hand_is_free() && ImGui::IsMouseDragging(ImGuiMouseButton_Left))
    ImGui::SetScrollY(ImGui::GetScrollY() - io.MouseDelta.y);
  ImGuiListClipper clip;
  // Only rows in view are worked out and drawn, so a long list stays cheap. The clipper finds them
  // by dividing by the pitch, which must therefore equal the real step from row to row.
  clip.Begin(static_cast<int>(s.laps.size()), pitch);
  while (clip.Step()) {
    for (int i = clip.DisplayStart; i < clip.DisplayEnd; ++i) {
      // The clipper's index counts from the top, where the newest lap sits; lap_row_at turns it
      // into a place in the oldest-first vector.
      const LapRow row = lap_row_at(s.laps, static_cast<std::size_t>(i));
      stopwatch_lap_row(row.number, p, row.split, row.difference);
    }
  }
  // ImGui requires this call whatever BeginChild returned, which is why its result is not tested.
  ImGui::EndChild();
}

void stopwatch_lap_row(std::size_t index, const Palette& p, double split, double difference) {
  const LapRowTexts t = lap_row_texts({index, split, difference});
  const ImVec2 size(ImGui::GetContentRegionAvail().x, kLapRowHeight);
  // The whole row is a single item and its texts are painted onto the draw list, so they add no
  // height of their own and the pitch holds.
  const ImRect bb = kit::allocate(size, kit::Sense::Hover, ImGuiID{0}).rect;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // Centred in the 25 px above the separator line, not in the full 26.
  const float cy = bb.Min.y + (kLapRowHeight - 1.0f) * 0.5f;
  const StyledText number = sized_text(t.number, 12.0f, p.faint);
  draw_styled_text_at(dl, number, ImVec2(bb.Min.x, cy), ImVec2(0.0f, 0.5f));
  // Follows the measured width of the number, so "#10" pushes its split time further right than
  // "#9" does.
  const float split_x = bb.Min.x + styled_text_size(number).x + ImGui::GetStyle().ItemSpacing.x;
  draw_styled_text_at(dl, sized_text(t.split, 15.0f, p.strong), ImVec2(split_x, cy), ImVec2(0.0f, 0.5f));
  draw_styled_text_at(dl, sized_text(t.difference, 13.0f, p.accent), ImVec2(bb.Max.x, cy), ImVec2(1.0f, 0.5f));
  // The separator under every row, the last one too.
  dl->AddLine(ImVec2(bb.Min.x, bb.Max.y - 0.5f), ImVec2(bb.Max.x, bb.Max.y - 0.5f),
              ImGui::GetColorU32(ImGuiCol_Separator));
}

// ---- the page ----

void timers_page(DeckApp& app, const Palette& p, Instant now) {
  const UiLang lang = app.lang;
  space(2);
  page_header(p.strong, p.muted, tr(lang, "таймеры", "timers"),
              tr(lang, "обратный отсчёт, секундомер и помодоро — с пресетами и звуком в конце.",
                 "a countdown, a stopwatch and a pomodoro — with presets and a cue at the end."));
  space(6);  // 10 with the header's own 4

  // A tapped chip's panel shows from the next frame on.
  const TimerMode mode = app.timers.timer_mode;
  for (TimerMode m : {TimerMode::Countdown, TimerMode::Stopwatch, TimerMode::Pomodoro}) {
    if (m != TimerMode::Countdown) ImGui::SameLine();
    // All three chips use the same role, so each needs a scope of its own to get a distinct id.
    const ItemScope chip(static_cast<std::uint64_t>(m));
    if (option_button(Role("mode"), p, timer_mode_label(m, lang), m == mode, ImVec2(0, 42), 14.5f))
      app.timers.timer_mode = m;
  }
  space(10);

  const TimersColumn col = timers_column(ImGui::GetContentRegionAvail().x);
  switch (mode) {
    case TimerMode::Countdown: {
      // A copy that the cards edit; it goes back into the settings below only when one of them
      // reports a change.
      std::uint32_t secs = app.config.timers.countdown_secs;
      // Done before drawing, so a length set with the slider in the last frame reaches an idle
      // countdown now. One paused part-way keeps its time.
      countdown_follow_setting(app.timers.countdown, secs);
      bool changed = false;
      countdown_page(col.margin, col.width, p, app.timers.countdown, lang, secs, changed);
      if (changed) {
        app.config.timers.countdown_secs = secs;
        mark_save_due(app, now);
      }
      break;
    }
    case TimerMode::Stopwatch: stopwatch_page(col.margin, col.width, p, app.timers.stopwatch, lang); break;
    case TimerMode::Pomodoro: pomodoro_page(col.margin, col.width, p, app, lang, now); break;
  }
  // The digits keep moving while the user does nothing.
  if (any_timer_running(app.timers)) request_repaint_after(100);
}

}  // namespace vtl
