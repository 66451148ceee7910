/*
 * Decides when to ask the computer for its spectrum, and whether the strip is shown or moving.
 * poll_spectrum passes a series of gates, marks a request as in flight, sets the next due time and
 * starts a job. Whatever takes the job's result has to clear in_flight, or no further request
 * starts.
 */
#include "viz/viz.hpp"

#include <algorithm>

#include "app/deck_app.hpp"
#include "app/tick.hpp"
#include "viz/viz_painter.hpp"

namespace vtl {

std::chrono::milliseconds spectrum_interval(std::uint8_t fps) {
  // The limits also keep a rate of 0 from dividing by zero: 0 gives 100 ms, 60 gives 16 ms after
  // integer division.
  return std::chrono::milliseconds(1000 / std::clamp<int>(fps, 10, 60));
}

bool viz_strip_visible(const DeckApp& app) {
  const VizCfg& viz = app.config.viz;
  return (viz.nav && !app.share.screen_full_view) || (viz.shade && app.cc.open) ||
         (viz.clock && (app.nav.page == Page::Clock || app.nav.fullscreen_clock)) || app.nav.page == Page::Visualizer ||
         app.nav.page == Page::Audio || app.nav.fullscreen_visualizer;
}

bool viz_strip_moving(const DeckApp& app, Instant now) {
  // The time only moves the media animation, whose levels are never zero.
  const Bands levels = select_spectrum_bands(app, now, 0.0);
  return std::any_of(levels.begin(), levels.end(), [](float v) { return v > 0.0f; });
}

void poll_spectrum(DeckApp& app, const HostConfig* host, Instant now) {
  const VizCfg& viz = app.config.viz;
  SpectrumState& s = app.spectrum;
  if (!viz.enabled || !viz.pc) {
    s.bands.reset();
    return;
  }
  if (!viz_strip_visible(app)) return;
  // A clock that went back counts the status as fresh.
  const auto age = elapsed(app.link.status_received_at, now);
  // Whole seconds are compared, so an age of 2.9 s counts as 2 and is still fresh.
  const bool fresh = !age || std::chrono::duration_cast<std::chrono::seconds>(*age).count() < 3;
  if (!app.link.computer_status || !fresh || s.in_flight || !host) return;
  if (s.due_at && now < *s.due_at) return;
  s.in_flight = true;
  s.due_at = now + spectrum_interval(viz.fps);
  if (!app.jobs->spectrum(*host, current_origin(app))) {
    // The flag is undone but due_at stays, so the next attempt waits out the interval.
    s.in_flight = false;
    show_spawn_failure(app, now);
  }
}

}  // namespace vtl
