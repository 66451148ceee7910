#include "input/stream_control.hpp"

#include <charconv>

namespace vtl {

std::optional<PadTarget> pad_target_for(const std::string& host, std::uint16_t port, const DeckPad& pad) {
  std::uint32_t number = 0;
  const char* end = pad.id.data() + pad.id.size();
  auto [at, ec] = std::from_chars(pad.id.data(), end, number, 16);
  if (pad.id.empty() || ec != std::errc() || at != end) return std::nullopt;
  auto addr = literal_socket_address(host, port);
  if (!addr) return std::nullopt;
  return PadTarget{*addr, number, pad.secret};
}

void send_pad_stream(const Sender<PadStreamControl>& tx, std::optional<PadTarget> target, bool live) {
  tx.send(pad_target_message(std::move(target)));
  tx.send(pad_live_message(live));
}

}  // namespace vtl
