/*
 * Works out where the active pad's stream goes and passes it to the stream's command channel. A
 * literal address is sent at once, while a host name goes through a lookup job whose answer
 * returns as PadTargetFound. The request number ties each answer to the newest attempt.
 */
#include "app/deck_app.hpp"
#include "gamepad/gamepad.hpp"
#include "i18n/tr.hpp"
#include "input/stream_control.hpp"
#include "util/text.hpp"

namespace vtl {

namespace {

// No target: nothing streams. A pad that should stream says why.
void no_target(DeckApp& app, std::string_view host, Instant now) {
  app.pad_commands.send(pad_no_target_message());
  if (app.link.pad_live)
    show_toast_text(app,
                    fill_in_order(tr(app.lang, "нет адреса для потока геймпада: {}", "no address for the gamepad stream: {}"),
                                  {host}),
                    ToastKind::Error, now);
}

}  // namespace

void send_pad_stream_target(DeckApp& app, Instant now) {
  GamepadState& g = app.gamepad;
  // Raised before any early return, so even an attempt that ends without a target voids older
  // lookups.
  const std::uint64_t request = ++g.target_request;
  const HostConfig* host = active_host(app.config);
  if (!host || !g.active_pad) {
    app.pad_commands.send(pad_no_target_message());
    return;
  }
  const auto endpoint = pad_stream_endpoint(host->url);
  const auto number = pad_number(g.active_pad->id);
  // Text for the error toast: the parsed host, or the trimmed URL when parsing failed.
  const std::string shown = endpoint ? endpoint->host : std::string(trim(host->url));
  if (!endpoint || !number || endpoint->host.empty()) return no_target(app, shown, now);
  if (auto literal = literal_socket_address(endpoint->host, endpoint->port)) {
    send_pad_stream(app.pad_commands, PadTarget{*literal, *number, g.active_pad->secret}, app.link.pad_live);
    return;
  }
  // A name: looked up off the UI thread; the answer comes back in order.
  auto resolve = app.services.resolve_stream_host ? app.services.resolve_stream_host : resolve_socket_address;
  const bool started = spawn_job([resolve, request, host = endpoint->host, port = endpoint->port, pad = *number,
                                  secret = g.active_pad->secret, tx = app.job_tx] {
    std::optional<PadTarget> target;
    // A failed lookup leaves target empty and is still sent, so the UI thread can report it.
    if (auto addr = resolve(host, port)) target = PadTarget{*addr, pad, secret};
    tx.send(JobMsg::PadTargetFound{request, host, std::move(target)});
  });
  if (!started) no_target(app, shown, now);
}

void apply_gamepad_msg(DeckApp& app, JobMsg::PadTargetFound& m, Instant now) {
  if (m.request != app.gamepad.target_request) return;
  if (!m.target) return no_target(app, m.host, now);
  // The live flag is read now, not when the lookup began, so a switch made in between is
  // respected.
  send_pad_stream(app.pad_commands, std::move(m.target), app.link.pad_live);
}

}  // namespace vtl
