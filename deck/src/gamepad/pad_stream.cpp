#include "gamepad/gamepad.hpp"

#include <algorithm>
#include <charconv>

#include "app/deck_app.hpp"
#include "i18n/tr.hpp"

namespace vtl {

std::optional<std::pair<std::string, std::uint16_t>> pad_stream_address(std::string_view url) {
  std::string_view rest = url;
  if (auto scheme = rest.find("://"); scheme != std::string_view::npos) rest.remove_prefix(scheme + 3);
  rest = rest.substr(0, rest.find('/'));
  std::string_view host = rest;
  std::optional<std::string_view> port;
  if (!rest.empty() && rest.front() == '[') {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = rest.substr(1, close - 1);
    if (close + 1 < rest.size() && rest[close + 1] == ':') port = rest.substr(close + 2);
  } else if (const auto colon = rest.rfind(':'); colon != std::string_view::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
  }
  if (host.empty()) return std::nullopt;
  if (!port) return std::make_pair(std::string(host), std::uint16_t{47831});
  unsigned value = 0;
  auto [end, ec] = std::from_chars(port->data(), port->data() + port->size(), value);
  if (ec != std::errc() || end != port->data() + port->size() || value == 0 || value >= 65535) return std::nullopt;
  return std::make_pair(std::string(host), static_cast<std::uint16_t>(value + 1));
}

void send_pad_stream_target(DeckApp& app) {
  const HostConfig* host = active_host(app.config);
  std::optional<std::pair<std::string, std::uint16_t>> address;
  if (host && app.link.current_pad) address = pad_stream_address(host->url);
  if (!address) {
    app.pad_commands.send(PadStreamControl{PadStreamControl::Kind::NoTarget});
    return;
  }
  PadStreamControl target{PadStreamControl::Kind::Target};
  target.host = address->first;
  target.port = address->second;
  target.pad_id = app.link.current_pad->id;
  target.secret = app.link.current_pad->secret;
  app.pad_commands.send(std::move(target));
}

void check_virtual_pad_exists(DeckApp& app, Instant now) {
  LinkState& l = app.link;
  if (!l.computer_status || !l.current_pad) return;
  const auto& pads = l.computer_status->pads;
  if (std::any_of(pads.begin(), pads.end(), [&](const PadInfo& p) { return p.id == l.current_pad->id; })) return;
  l.current_pad.reset();
  if (HostConfig* h = active_host(app.config)) h->pad.reset();
  l.pad_live = false;
  app.pad_commands.send(PadStreamControl{PadStreamControl::Kind::Live});
  app.pad_commands.send(PadStreamControl{PadStreamControl::Kind::NoTarget});
  sync_and_save_config(app, now);
  show_toast(app,
             tr(app.lang, "виртуальный пад исчез на компьютере — создайте новый",
                "the virtual pad is gone on the computer — create a new one"),
             ToastKind::Error, now);
}

}  // namespace vtl
