/*
 * Keeps the media state and its cover up to date from the tick. poll_media asks media_consumers
 * which parts of the screen need them, then requests the state or moves the cover along. The cover
 * passes from an art id through one request and pending bytes to a texture, all held in app.media.
 */
#include "app/deck_app.hpp"
#include "app/tick.hpp"
#include "media/media.hpp"
#include "media/media_model.hpp"
#include "picture/picture.hpp"

namespace vtl {

using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kCoverSide = 900;

// Leaves art_key alone; the callers set or clear it themselves.
void drop_cover(DeckApp& app) {
  MediaUiState& m = app.media;
  if (m.art_texture && app.services.release_texture) app.services.release_texture(m.art_texture);
  m.art_texture = 0;
  m.art_texture_name.clear();
}

}  // namespace

void poll_media(DeckApp& app, const HostConfig* /*host*/, Instant now) {
  MediaShown shown{app.nav.page, app.config.clock.show_media, app.nav.fullscreen_clock, app.config.viz.enabled,
                   app.config.viz.media};
  const MediaConsumers c = media_consumers(shown);
  if (c.poll) poll_media_state(app, now);
  if (c.art) update_media_art(app);
}

void poll_media_state(DeckApp& app, Instant now) {
  MediaUiState& m = app.media;
  const HostConfig* host = active_host(app.config);
  if (m.in_flight || !host || !at_least(m.requested_at, now, 900ms)) return;
  // Set before the job starts, and taken back if it cannot start, since no reply would then clear
  // it. requested_at keeps its new value, so a failed start is retried after 900 ms, not every
  // frame.
  m.in_flight = true;
  m.requested_at = now;
  if (!app.jobs->media(*host, current_origin(app))) {
    m.in_flight = false;
    show_spawn_failure(app, now);
  }
}

// Five seconds back is past the 900 ms interval; a request in flight still blocks the next.
void poll_media_soon(DeckApp& app, Instant now) { app.media.requested_at = now - 5s; }

void update_media_art(DeckApp& app) {
  MediaUiState& m = app.media;
  const MediaState empty;
  const MediaState& state = m.media ? *m.media : empty;
  const std::string& key = state.art_id;
  if (key.empty()) {
    drop_cover(app);
    m.art_key.clear();
    m.art_pending.reset();
    return;
  }
  if (key != m.art_key) {
    m.art_key = key;
    drop_cover(app);
    m.art_error.clear();
  } else if (m.art_texture) {
    return;
  }
  // Moving out of an optional leaves it engaged, hence the reset. Bytes for another id are dropped
  // here.
  auto pending = std::move(m.art_pending);
  m.art_pending.reset();
  if (pending && pending->first == key) {
    auto picture = load_picture(pending->second, kCoverSide);
    if (!picture) {
      // The decoder's words, the same in every language.
      m.art_error = "обложка: " + picture.error();
    } else if (app.services.upload_texture) {
      m.art_texture = app.services.upload_texture(*picture, 0);
      if (m.art_texture) m.art_texture_name = "media-art-" + key;
    }
  }
  if (m.art_texture || key == m.art_requested) return;
  m.art_requested = key;
  if (const HostConfig* host = active_host(app.config)) app.jobs->media_art(*host, current_origin(app), state.art_url, key);
}

}  // namespace vtl
