#pragma once
// The deck's virtual pad on the computer and where its stream goes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/clock.hpp"

namespace vtl {

struct DeckApp;

// The controller stream's destination for a computer's address: its host
// and API port plus one (47831 without a port); none when it has no host
// or its port leaves no room.
std::optional<std::pair<std::string, std::uint16_t>> pad_stream_address(std::string_view url);

// Tells the input coordinator where the controller stream goes.
void send_pad_stream_target(DeckApp& app);
// Forgets the deck's pad when the computer no longer lists it.
void check_virtual_pad_exists(DeckApp& app, Instant now);

}  // namespace vtl
