#include <charconv>

#include "app/deck_app.hpp"
#include "gamepad/gamepad.hpp"
#include "i18n/tr.hpp"
#include "input/stream_control.hpp"
#include "util/text.hpp"

namespace vtl {

namespace {

// A decimal port 0..65535, "+" allowed in front, nothing else.
std::optional<std::uint32_t> valid_port(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value > 65535) return std::nullopt;
  return value;
}

std::uint16_t stream_port(std::optional<std::uint32_t> api_port) {
  if (!api_port) return 47831;
  return static_cast<std::uint16_t>(*api_port == 65535 ? 65535 : *api_port + 1);
}

}  // namespace

std::optional<StreamEndpoint> pad_stream_endpoint(std::string_view address) {
  std::string_view rest = trim(address);
  while (rest.ends_with('/')) rest.remove_suffix(1);
  if (rest.starts_with("http://"))
    rest.remove_prefix(7);
  else if (rest.starts_with("https://"))
    rest.remove_prefix(8);
  rest = rest.substr(0, rest.find('/'));
  if (rest.starts_with('[')) {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    std::optional<std::uint32_t> port;
    if (close + 1 < rest.size() && rest[close + 1] == ':') port = valid_port(rest.substr(close + 2));
    return StreamEndpoint{std::string(rest.substr(1, close - 1)), stream_port(port)};
  }
  if (const auto colon = rest.rfind(':'); colon != std::string_view::npos)
    if (auto port = valid_port(rest.substr(colon + 1)))
      return StreamEndpoint{std::string(rest.substr(0, colon)), stream_port(port)};
  return StreamEndpoint{std::string(rest), stream_port(std::nullopt)};
}

std::optional<std::uint32_t> pad_number(std::string_view id) {
  if (id.starts_with('+')) id.remove_prefix(1);
  if (id.empty() || id.front() == '+' || id.front() == '-') return std::nullopt;
  std::uint32_t value = 0;
  auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), value, 16);
  if (ec != std::errc() || end != id.data() + id.size()) return std::nullopt;
  return value;
}

namespace {

// No target: nothing streams. A pad that should stream says why.
void no_target(DeckApp& app, std::string_view host, Instant now) {
  app.pad_commands.send(pad_target_message(std::nullopt));
  if (app.link.pad_live)
    show_toast_text(app,
                    fill_in_order(tr(app.lang, "нет адреса для потока геймпада: {}", "no address for the gamepad stream: {}"),
                                  {host}),
                    ToastKind::Error, now);
}

}  // namespace

void send_pad_stream_target(DeckApp& app, Instant now) {
  GamepadState& g = app.gamepad;
  const std::uint64_t request = ++g.target_request;
  const HostConfig* host = active_host(app.config);
  if (!host || !g.active_pad) {
    app.pad_commands.send(pad_target_message(std::nullopt));
    return;
  }
  const auto endpoint = pad_stream_endpoint(host->url);
  const auto number = pad_number(g.active_pad->id);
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
    if (auto addr = resolve(host, port)) target = PadTarget{*addr, pad, secret};
    tx.send(JobMsg::PadTargetFound{request, host, std::move(target)});
  });
  if (!started) no_target(app, shown, now);
}

void apply_gamepad_msg(DeckApp& app, JobMsg::PadTargetFound& m, Instant now) {
  if (m.request != app.gamepad.target_request) return;
  if (!m.target) return no_target(app, m.host, now);
  send_pad_stream(app.pad_commands, std::move(m.target), app.link.pad_live);
}

}  // namespace vtl
