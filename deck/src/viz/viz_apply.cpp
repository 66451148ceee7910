/*
 * Files the answer to a spectrum request and sets when the next is due; in_flight is cleared
 * before the origin test, so a stale answer frees it too.
 */
#include "viz/viz.hpp"

#include "app/deck_app.hpp"

namespace vtl {

using namespace std::chrono_literals;

namespace {
constexpr std::size_t kSpectrumBands = 24;
}

void apply_viz_msg(DeckApp& app, JobMsg::Spectrum& m, Instant now) {
  SpectrumState& s = app.spectrum;
  s.in_flight = false;
  if (!is_current_origin(app, m.origin)) return;
  if (!m.result) {
    s.due_at = now + 15s;
  } else if (m.result->bands.size() != kSpectrumBands) {
    // The old bands stay in place.
    s.due_at = now + 250ms;
  } else {
    s.bands = std::move(m.result->bands);
    s.bands_at = now;
    s.due_at = now + spectrum_interval(app.config.viz.fps);
  }
}

}  // namespace vtl
