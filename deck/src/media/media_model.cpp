/*
 * Turns media data into what the page and the polling need: the local edit of a command, the
 * decision whether to poll, and time, slider and text values. The functions work on their
 * arguments alone, and odd numbers such as NaN are brought into range before they become integers.
 */
#include "media/media_model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/pages.hpp"
#include "util/text.hpp"

namespace vtl {

bool media_playing(std::string_view status) { return ascii_lower(status) == "playing"; }

// Actions without a branch, such as "next" or "volume_up", change nothing here; their effect shows
// with a later poll.
void apply_media_edit(MediaState& state, std::optional<double>& hold, std::string_view action, double value) {
  if (action == "play") {
    state.status = "Playing";
  } else if (action == "pause") {
    state.status = "Paused";
  } else if (action == "stop") {
    state.status = "Stopped";
  } else if (action == "play_pause") {
    state.status = media_playing(state.status) ? "Paused" : "Playing";
  } else if (action == "mute") {
    state.muted = !state.muted;
  } else if (action == "seek") {
    state.position = std::max(value, 0.0);
    hold.reset();
  } else if (action == "volume") {
    // std::clamp passes NaN through, and casting NaN to an integer is undefined, hence the 0.
    const double v = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 100.0);
    state.volume = static_cast<std::uint8_t>(v);
    state.muted = false;
  }
}

MediaConsumers media_consumers(const MediaShown& s) {
  if (s.clock_shows_media && (s.page == Page::Clock || s.page == Page::Media || s.fullscreen_clock)) return {true, true};
  if (s.page == Page::Media) return {true, true};
  // Polls without a cover, and comes last because the cases above ask for both.
  if (s.viz_enabled && s.viz_media) return {true, false};
  return {};
}

std::string media_time_text(double seconds) {
  // Rounding comes before the split into minutes and seconds, so 59.6 gives 1:00 and not 0:60.
  const double r = std::isfinite(seconds) ? std::round(std::max(seconds, 0.0)) : 0.0;
  const auto total = static_cast<unsigned long long>(std::min(r, 1e15));
  char buf[48];
  if (total >= 3600)
    std::snprintf(buf, sizeof buf, "%llu:%02llu:%02llu", total / 3600, total / 60 % 60, total % 60);
  else
    std::snprintf(buf, sizeof buf, "%llu:%02llu", total / 60, total % 60);
  return buf;
}

ProgressRange progress_range(double length) {
  ProgressRange r;
  r.max = length > 1 ? length : 1.0;
  // A length of 200 moves in steps of 1, a length of 5 in 0.1, a length of 2 in 0.01.
  r.step = r.max >= 20 ? 1.0 : r.max >= 3 ? 0.1 : 0.01;
  return r;
}

std::string media_title_text(UiLang lang, const MediaState& state) {
  if (!trim(state.title).empty()) return state.title;
  return state.available ? tr(lang, "ничего не играет", "nothing playing")
                         : tr(lang, "запустите музыку на пк", "start something on the PC");
}

std::string sink_line(const std::string& sink) {
  // The same words in every language.
  return sink.empty() ? std::string("default output") : ellipsize(sink, 52);
}

}  // namespace vtl
