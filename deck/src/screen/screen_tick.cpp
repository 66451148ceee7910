/*
 * Runs the computer's screen stream while the screen page is open, and asks the host at intervals
 * whether it wants the deck's picture. keep_screen_stream opens the stream, takes the newest
 * frame, decodes it and uploads it as a texture; leaving the page drops both. Everything is kept
 * in app.share.
 */
#include "screen/screen.hpp"

#include <turbojpeg.h>

#include "api/image_header.hpp"
#include "app/deck_app.hpp"
#include "app/tick.hpp"

namespace vtl {

using namespace std::chrono_literals;

void drop_screen_stream(DeckApp& app) {
  // Destroying the stream raises the thread's stop flag.
  app.share.screen_stream.reset();
  if (app.share.screen_texture && app.services.release_texture) app.services.release_texture(app.share.screen_texture);
  app.share.screen_texture = 0;
  app.share.screen_texture_w = app.share.screen_texture_h = 0;
}

void keep_screen_stream(DeckApp& app, Instant now) {
  ShareState& sh = app.share;
  if (app.nav.page != Page::Screen) {
    if (sh.screen_stream || sh.screen_texture) drop_screen_stream(app);
    return;
  }
  const HostConfig* host = active_host(app.config);
  if (!sh.screen_stream && host && app.jobs) {
    auto [tx, rx] = make_channel<std::string>(2);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    // A thread that cannot start simply delivers nothing.
    app.jobs->screen_frames(*host, std::move(tx), stop);
    sh.screen_stream.emplace(std::move(rx), std::move(stop));
    sh.screen_stream_error.clear();
    sh.screen_frame_at = now;
  }
  if (!sh.screen_stream) return;
  // Draining the channel keeps the picture current: with two frames waiting, the first is dropped
  // without being decoded.
  std::optional<std::string> newest;
  while (auto frame = sh.screen_stream->frames.try_recv()) newest = std::move(frame);
  if (!newest) return;
  auto image = decode_jpeg_rgba(*newest);
  if (!image) {
    // The last good texture stays, and screen_frame_at does not move.
    sh.screen_stream_error = tr(app.lang, "не удалось декодировать кадр", "could not decode the frame");
    return;
  }
  if (app.services.upload_texture) sh.screen_texture = app.services.upload_texture(*image, sh.screen_texture);
  sh.screen_texture_w = image->width;
  sh.screen_texture_h = image->height;
  ++sh.screen_frames;
  sh.screen_frame_at = now;
  sh.screen_stream_error.clear();
}

void poll_deck_want(DeckApp& app, const HostConfig* host, Instant now) {
  if (!app.config.mirror_deck || !at_least(app.share.deck_want_requested_at, now, 1500ms)) return;
  // The request time is left alone here, so a host that appears later is asked at once.
  if (!host) {
    app.share.deck_wanted = false;
    return;
  }
  app.share.deck_want_requested_at = now;
  app.jobs->deck_want(*host, current_origin(app));
  if (app.sound.pc_sound_player) app.jobs->pc_volume(*host, current_origin(app));
}

}  // namespace vtl
