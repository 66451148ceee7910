/*
 * Creates, removes, switches and re-checks the virtual pad of the active computer. Requests to the
 * computer run in spawned jobs that hold copies and answer through the job channel, while the pad
 * itself, the live flag and the saved config change on the UI thread. The pad is held twice, in
 * the gamepad state and in the host's config entry, and both copies are set or cleared together
 * before the config is saved. Creation ends by handing the new pad to the stream code.
 */
#include "api/daemon_api.hpp"
#include "app/deck_app.hpp"
#include "gamepad/gamepad.hpp"
#include "i18n/tr.hpp"
#include "input/stream_control.hpp"
#include "link/computers.hpp"
#include "util/paths.hpp"
#include "util/text.hpp"

namespace vtl {

std::string default_pad_name(std::string_view device_name, PadKind kind) {
  return std::string(device_name) + " · " + pad_kind_label(kind);
}

Result<PadCreated> request_pad_creation(const DaemonClient& client, const std::string& name, PadKind kind) {
  return create_virtual_pad(client, name, kind).to_result();
}

Result<std::string> request_pad_removal(const DaemonClient& client, const std::string& id, UiLang lang) {
  auto reply = remove_virtual_pad(client, id);
  if (!reply) return err(reply.error_text());
  return std::string(tr(lang, "пад удалён", "pad removed"));
}

// The pad_creating flag lets one creation run at a time: a second tap returns silently until the
// answer arrives or the job fails to start.
void create_virtual_pad(DeckApp& app, Instant now) {
  GamepadState& g = app.gamepad;
  if (g.pad_creating) return;
  const HostConfig* host = active_host(app.config);
  if (!host) {
    show_toast(app, tr(app.lang, "сначала подключите компьютер", "connect a computer first"), ToastKind::Error, now);
    return;
  }
  g.pad_creating = true;
  std::string name(trim(g.pad_name_field));
  // A name of blanks counts as empty after the trim and gets the default name.
  if (name.empty()) name = default_pad_name(app.config.device_name, g.pad_kind_choice);
  show_toast(app, tr(app.lang, "создаю виртуальный пад…", "creating the virtual pad…"), ToastKind::Info, now);
  // The job captures copies, so it never reads app off the UI thread; origin lets the answer be
  // matched to the computer that was asked.
  const bool started = spawn_job([client = new_daemon_client(host->url, host->token), origin = current_origin(app),
                                  tx = app.job_tx, name, kind = g.pad_kind_choice] {
    tx.send(JobMsg::PadCreated{origin, request_pad_creation(client, name, kind)});
  });
  if (!started) {
    // Without a job no answer will come to clear the flag, and every later creation would stop at
    // the guard above.
    g.pad_creating = false;
    show_spawn_failure(app, now);
  }
}

void apply_gamepad_msg(DeckApp& app, JobMsg::PadCreated& m, Instant now) {
  GamepadState& g = app.gamepad;
  // Cleared before the origin check, since an answer dropped after a computer switch must still
  // allow the next creation.
  g.pad_creating = false;
  if (!is_current_origin(app, m.origin)) return;
  if (!m.result) {
    app.link.pad_live = false;
    show_toast_text(app, m.result.error(), ToastKind::Error, now);
    return;
  }
  const PadCreated& r = m.result.value();
  DeckPad pad{r.pad.id, r.pad.name, r.pad.kind, r.udp_secret, now_ms()};
  if (HostConfig* h = active_host(app.config)) h->pad = pad;
  g.active_pad = pad;
  // Set before the target is sent: send_pad_stream_target reads both this flag and active_pad.
  app.link.pad_live = true;
  sync_and_save_config(app, now);
  send_pad_stream_target(app, now);
  show_toast_text(app, std::string(tr(app.lang, "пад создан:", "pad created:")) + " «" + pad.name + "»", ToastKind::Info,
                  now);
}

namespace {

// The stream stops and its target goes; a lookup still out is void.
void stop_stream(DeckApp& app) {
  app.link.pad_live = false;
  // Moving the number on makes a pending lookup's answer mismatch, so it cannot bring back the
  // target cleared below.
  ++app.gamepad.target_request;
  app.pad_commands.send(pad_live_message(false));
  app.pad_commands.send(pad_no_target_message());
}

}  // namespace

void remove_virtual_pad(DeckApp& app, Instant now) {
  GamepadState& g = app.gamepad;
  if (!g.active_pad) return;
  // Copied because active_pad is reset before the job that needs the id is built.
  const std::string id = g.active_pad->id;
  HostConfig* host = active_host(app.config);
  if (!host) return;
  DaemonClient client = new_daemon_client(host->url, host->token);
  stop_stream(app);
  g.active_pad.reset();
  host->pad.reset();
  sync_and_save_config(app, now);
  // Forgotten on the deck whatever the computer answers.
  if (!spawn_job([client = std::move(client), id, lang = app.lang, tx = app.job_tx] {
        tx.send(JobMsg::TextResult{request_pad_removal(client, id, lang)});
      }))
    show_spawn_failure(app, now);
}

void set_gamepad_live(DeckApp& app, bool on, Instant now) {
  if (!on) {
    app.link.pad_live = false;
    app.pad_commands.send(pad_live_message(false));
    show_toast(app, tr(app.lang, "геймпад выключен", "gamepad off"), ToastKind::Info, now);
    return;
  }
  // With no pad yet, switching on becomes a creation, and the live flag is set when that succeeds.
  if (!app.gamepad.active_pad) return create_virtual_pad(app, now);
  app.link.pad_live = true;
  app.pad_commands.send(pad_live_message(true));
  // A target that cannot be worked out says so after this.
  show_toast(app, tr(app.lang, "геймпад передаётся на компьютер", "gamepad is live on the computer"), ToastKind::Info,
             now);
  send_pad_stream_target(app, now);
}

void check_virtual_pad_exists(DeckApp& app, Instant now) {
  GamepadState& g = app.gamepad;
  const auto& status = app.link.computer_status;
  // Without a status nothing is known about the pads, so the pad is kept; a status with an empty
  // list does count as gone.
  if (!status || !g.active_pad) return;
  for (const PadInfo& p : status->pads)
    if (p.id == g.active_pad->id) return;
  g.active_pad.reset();
  stop_stream(app);
  if (HostConfig* h = active_host(app.config)) h->pad.reset();
  sync_and_save_config(app, now);
  show_toast(app,
             tr(app.lang, "виртуальный пад исчез на компьютере — создайте новый",
                "the virtual pad is gone on the computer — create a new one"),
             ToastKind::Error, now);
}

}  // namespace vtl
