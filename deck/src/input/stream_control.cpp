/*
 * Queues the coordinator's two stream messages in the order it needs them.
 */
#include "input/stream_control.hpp"

namespace vtl {

void send_pad_stream(const Sender<PadStreamControl>& tx, std::optional<PadTarget> target, bool live) {
  tx.send(pad_target_message(std::move(target)));
  tx.send(pad_live_message(live));
}

}  // namespace vtl
