/*
 * Moves the application's state on by one tick. frame_tick applies a changed theme or zoom,
 * advances motion, takes in job results and input, expires what has run out and starts the
 * periodic polls, all with the same `now`. Theme, zoom and repaint requests leave through
 * callbacks in TickIo, each of which may be empty. The time helpers treat a moment still ahead as
 * not elapsed, so their tests answer false for it.
 */
#include "app/tick.hpp"

#include <algorithm>
#include <cmath>

#include "app/deck_app.hpp"
#include "theme/hand.hpp"
#include "binds/binds.hpp"
#include "bluetooth/bluetooth.hpp"
#include "control/control.hpp"
#include "ha/ha.hpp"
#include "input/input.hpp"
#include "link/link.hpp"
#include "media/media.hpp"
#include "notifications/notifications.hpp"
#include "screen/screen.hpp"
#include "sys/sys.hpp"
#include "viz/viz.hpp"

namespace vtl {

using namespace std::chrono_literals;
using std::chrono::duration_cast;
using std::chrono::seconds;

std::optional<std::chrono::steady_clock::duration> elapsed(TickInstant then, TickInstant now) {
  if (now < then) return std::nullopt;
  return now - then;
}

bool at_least(TickInstant then, TickInstant now, std::chrono::steady_clock::duration d) {
  auto e = elapsed(then, now);
  return e && *e >= d;
}

bool more_than(TickInstant then, TickInstant now, std::chrono::steady_clock::duration d) {
  auto e = elapsed(then, now);
  return e && *e > d;
}

// Fractions are dropped before comparing: 1.9 s passes for 1 but not for 2.
bool whole_secs_at_least(TickInstant then, TickInstant now, std::int64_t secs) {
  auto e = elapsed(then, now);
  return e && duration_cast<seconds>(*e).count() >= secs;
}

float compute_zoom(float ui_scale, std::optional<float> native_ppp, bool handheld) {
  // The floor of 0.1 keeps the division below from meeting zero.
  const float native = native_ppp ? std::max(*native_ppp, 0.1f) : 1.0f;
  const float scale = clamp_ui_scale(ui_scale, handheld);
  // Off the handheld, native cancels out and the zoom is the scale itself; on it, the native
  // factor is divided away. With a scale of 1.2 and a native factor of 2, that gives 1.2 and 0.6.
  const float wanted = handheld ? scale : native * scale;
  return std::clamp(wanted / native, 0.5f, 3.0f);
}

std::string local_clock_text(std::time_t t) {
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return "00:00";
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", tm.tm_hour, tm.tm_min);
  return buf;
}





namespace {

// The shell's own motion: the page slide, the outgoing page, the control
// centre. Each asks for the next frame while it moves.
void advance_motion(DeckApp& app, TickInstant now, const TickIo& io) {
  if (app.motion.slide.running) {
    advance_page_slide(app.motion, app.nav, now, [&](Page p) { open_page(app, p, now); });
    if (io.request_repaint) io.request_repaint(0);
  } else if (!hand_down()) {
    // Reset only when no slide runs and no hand is down, so an offset set during a touch is not
    // wiped under it.
    app.motion.page_offset = 0;
  }
  if (app.nav.page_ghost) {
    // While the outgoing page remains, each tick asks for another frame, so the tick that finally
    // drops it comes without any input.
    if (more_than(app.nav.page_ghost->at, now, std::chrono::milliseconds(200)))
      app.nav.page_ghost.reset();
    else if (io.request_repaint)
      io.request_repaint(0);
  }
  // advance_cc_slide stands before the callback test on purpose: the slide must advance even when
  // there is no repaint callback.
  if (app.cc.animating && advance_cc_slide(app.cc, now) && io.request_repaint) io.request_repaint(0);
}

void refresh_clock_text(DeckApp& app, TickInstant now) {
  // The steady clock decides when to refresh, so setting the system time cannot stall it; the text
  // itself comes from the wall clock.
  if (!whole_secs_at_least(app.clock_text_at, now, 1)) return;
  app.clock_text_at = now;
  app.clock_text = local_clock_text(std::time(nullptr));
}








void expire_toast(DeckApp& app, TickInstant now) {
  if (app.toast && more_than(app.toast->shown_at, now, 4s)) app.toast.reset();
}

}  // namespace

// Empties the queue in one tick, so results that piled up since the last one are all applied
// before the later steps look at the state.
void drain_job_results(DeckApp& app, TickInstant now) {
  while (auto msg = app.job_rx.try_recv()) apply_job_msg(app, std::move(*msg), now);
}

void expire_stale_flags(DeckApp& app, TickInstant now) {
  expire_status_flag(app, now);
  expire_bluetooth_flags(app, now);
  expire_apps_flag(app, now);
}

void start_periodic_jobs(DeckApp& app, TickInstant now) {
  if (!app.jobs) return;
  const HostConfig* host = active_host(app.config);
  // Without an active host the status poll is skipped, while the polls below are still called and
  // receive the null pointer.
  if (host) poll_status(app, *host, now);
  poll_spectrum(app, host, now);
  poll_deck_want(app, host, now);
  poll_notifications(app, host, now);
  poll_media(app, host, now);
  poll_ha(app, now);
}



void frame_tick(DeckApp& app, TickInstant now, const TickIo& io) {
  if (app.dark != app.applied_dark) {
    if (io.apply_theme) io.apply_theme(app.dark);
    app.applied_dark = app.dark;
  }
  const float zoom = compute_zoom(app.config.ui_scale, io.native_ppp, is_handheld());
  // Measured against the last zoom applied, not the last computed, so small changes add up until
  // they pass 0.005.
  if (std::fabs(app.applied_zoom - zoom) > 0.005f) {
    app.applied_zoom = zoom;
    if (io.set_zoom) io.set_zoom(zoom);
  }
  advance_motion(app, now, io);
  refresh_clock_text(app, now);
  refresh_battery(app, now, io.sys_root);
  // Arrived results go in before stale flags expire and before new polls start, so both work from
  // the latest answers.
  drain_job_results(app, now);
  take_input_events(app, now);
  expire_stale_flags(app, now);
  start_periodic_jobs(app, now);
  keep_screen_stream(app, now);
  keep_ha_page(app, now);
  expire_toast(app, now);
  expire_bind_capture(app, now);
  // Escape comes last and acts on the state this tick has produced, after input and expiries.
  if (io.escape_pressed) handle_back(app, now);
}

}  // namespace vtl
