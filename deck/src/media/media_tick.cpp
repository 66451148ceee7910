#include "media/media.hpp"

#include "app/deck_app.hpp"
#include "app/tick.hpp"

namespace vtl {

using namespace std::chrono_literals;

void poll_media(DeckApp& app, const HostConfig* host, Instant now) {
  const Page page = app.nav.page;
  const bool media_shown = page == Page::Media || (app.config.clock.show_media &&
                                                   (page == Page::Clock || app.nav.fullscreen_clock));
  const bool viz_media = app.config.viz.enabled && app.config.viz.media;
  if ((!media_shown && !viz_media) || !host) return;
  MediaUiState& m = app.media;
  if (!m.in_flight && at_least(m.requested_at, now, 900ms)) {
    m.in_flight = true;
    m.requested_at = now;
    if (!app.jobs->media(*host, current_origin(app))) {
      m.in_flight = false;
      show_spawn_failure(app, now);
    }
  }
  // Cover art only where it is shown.
  if (media_shown && m.media && m.media->art_url != m.art_url) {
    m.art_url = m.media->art_url;
    m.art.reset();
    if (!m.art_url.empty()) app.jobs->media_art(*host, current_origin(app), m.art_url);
  }
}

}  // namespace vtl
