/*
 * Takes in the replies about the player, its cover and the computer's volume. Replies from another
 * origin change none of the shown values, and a failed state or cover request leaves the last good
 * data beside its error.
 */
#include <algorithm>

#include "app/deck_app.hpp"
#include "media/media.hpp"

namespace vtl {

void apply_media_msg(DeckApp& app, JobMsg::Media& m, Instant /*now*/) {
  MediaUiState& md = app.media;
  // Cleared before the origin check: a reply that is dropped below still ends its request.
  md.in_flight = false;
  if (!is_current_origin(app, m.origin)) return;
  if (!m.result) {
    md.error = m.result.error();
    return;
  }
  MediaState s = std::move(m.result).value();
  md.error = (!s.error.empty() && !s.available) ? s.error : std::string();
  // A poll must not pull the slider away while it is held.
  if (md.position_hold) s.position = *md.position_hold;
  md.media = std::move(s);
}

void apply_media_msg(DeckApp& app, JobMsg::MediaArt& m, Instant /*now*/) {
  MediaUiState& md = app.media;
  // A cover for an id that is no longer current is dropped.
  if (!is_current_origin(app, m.origin) || m.art_id != md.art_key) return;
  if (!m.bytes) {
    md.art_error = m.bytes.error();
    return;
  }
  md.art_error.clear();
  md.art_pending = std::make_pair(std::move(m.art_id), std::move(m.bytes).value());
}

void apply_media_msg(DeckApp& app, JobMsg::PcVolume& m, Instant now) {
  if (!is_current_origin(app, m.origin) || !m.percent) return;
  app.media.pc_volume = std::min<std::uint8_t>(*m.percent, 100);
  app.media.pc_volume_at = now;
}

}  // namespace vtl
