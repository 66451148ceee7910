/*
 * Sends pictures of the deck's window to the active host at a limited rate. share_deck_screen
 * first claims a slot in app.share, then asks the window for pixels and hands them to the jobs
 * object. One frame is in flight at a time; the reply or a six-second timeout frees the slot.
 */
#include "screen/screen.hpp"

#include <algorithm>

#include "app/deck_app.hpp"
#include "app/tick.hpp"
#include "app/window.hpp"

namespace vtl {

using namespace std::chrono_literals;

// A true result has already marked the slot as taken, so the caller must go on to send a frame.
bool take_deck_frame_slot(DeckApp& app, Instant now) {
  ShareState& sh = app.share;
  if (sh.deck_frame_in_flight) {
    // A reply that never comes blocks sending for six seconds at most.
    if (!at_least(sh.deck_frame_sent_at, now, 6s)) return false;
    sh.deck_frame_in_flight = false;
  }
  if (!sh.deck_wanted) return false;
  // The lower bound of 1 keeps the division below defined; 30 fps gives a 33 ms gap.
  const auto f = std::clamp<std::uint32_t>(app.config.mirror_fps, 1, 60);
  if (!at_least(sh.deck_frame_sent_at, now, std::chrono::milliseconds(1000 / f))) return false;
  sh.deck_frame_sent_at = now;
  sh.deck_frame_in_flight = true;
  return true;
}

std::string deck_frame_shown(const DeckApp& app) {
  if (app.nav.fullscreen_visualizer) return "visualizer";
  if (app.nav.fullscreen_clock) return "clock";
  if (app.share.screen_full_view) return "screen";
  if (app.binds.bind_editor) return "binds";
  return std::string(page_id(app.nav.page));
}

// Asks the window for its picture; the job thread encodes and sends it.
void share_deck_screen(DeckApp& app, Instant now) {
  const HostConfig* host = active_host(app.config);
  // The slot is claimed last because claiming changes state.
  if (!app.config.mirror_deck || !host || !app.jobs || !take_deck_frame_slot(app, now)) return;
  DeckFrameRequest request{app.config.client_id, app.config.device_name, deck_frame_shown(app),
                           std::clamp<int>(app.config.mirror_quality, 30, 95)};
  request_window_screenshot([jobs = app.jobs, host = *host, origin = current_origin(app), request,
                             tx = app.job_tx, refused = spawn_failure_text(app)](int w, int h,
                                                                                 std::vector<std::uint8_t> rgba) {
    RgbaImage image{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), std::move(rgba)};
    // The reply clears the in-flight flag either way.
    if (!jobs->deck_frame(host, origin, request, std::move(image))) tx.send(JobMsg::DeckFrameSent{origin, DaemonError{refused}});
  });
}

}  // namespace vtl
