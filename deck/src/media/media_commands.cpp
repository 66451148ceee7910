/*
 * Carries out player commands in two steps: the held state is edited at once so that the page
 * answers without waiting, then the command goes to the active computer as a job. The reply brings
 * back only a text or an error; the real state arrives with a later poll, which a command or a
 * player choice brings forward.
 */
#include "api/daemon_api.hpp"
#include "app/deck_app.hpp"
#include "media/media.hpp"
#include "media/media_model.hpp"

namespace vtl {

namespace {

// Creates an empty state when none has arrived yet, so that an edit has somewhere to land.
MediaState& edited_state(DeckApp& app) {
  if (!app.media.media) app.media.media.emplace();
  return *app.media.media;
}

// A command whose success says nothing, or `done` when it is not empty.
void send_control(DeckApp& app, const char* kind, std::string action, double value, std::string player,
                  std::string done = {}) {
  const HostConfig* host = active_host(app.config);
  if (!host) return;
  app.jobs->daemon_job(*host, kind,
                       [action = std::move(action), value, player = std::move(player),
                        done = std::move(done)](const DaemonClient& c) -> std::optional<JobMsg> {
                         auto r = send_media_control(c, action, player, value);
                         return JobMsg(JobMsg::TextResult{r ? Result<std::string>(done) : err(r.error_text())});
                       });
}

}  // namespace

void run_media_command(DeckApp& app, std::string_view action, double value, Instant now) {
  MediaState& state = edited_state(app);
  // The edit comes first and also happens without a computer, where only the sending is skipped.
  apply_media_edit(state, app.media.position_hold, action, value);
  poll_media_soon(app, now);
  send_control(app, "media_control", std::string(action), value, state.player);
}

void choose_media_sink(DeckApp& app, const std::string& sink) {
  edited_state(app).sink = sink;
  // The sink travels in the player field; the toast names it in every language.
  send_control(app, "media_sink", "sink", 0, sink, "выход: " + sink);
}

void choose_media_player(DeckApp& app, const std::string& player, Instant now) {
  edited_state(app).player = player;
  poll_media_soon(app, now);
  send_control(app, "media_select", "select", 0, player);
}

// Sends without editing the held state; the player field stays empty.
void set_pc_volume(DeckApp& app, double value) { send_control(app, "pc_volume_set", "volume", value, {}); }

}  // namespace vtl
