#pragma once
// Where Home Assistant data comes from: one of the user's own servers, or
// (none) the active computer's daemon.
#include <chrono>
#include <optional>
#include <string_view>

#include "config/deck_config.hpp"
#include "ha/ha_client.hpp"

namespace vtl {

// The own server named by ha_active (trimmed, exact id) with a non-blank
// address and token; none when own servers exist but none is usable; with
// no own servers at all, the older ha_url/ha_token pair when both are set.
std::optional<HaClient> choose_ha_source(const DeckConfig& config, UiLang lang = UiLang::English,
                                         std::chrono::milliseconds limit = kHaRequestLimit);

// The address and token of that server, as the settings hold them.
struct HaOwnServer {
  std::string_view address;
  std::string_view token;
};
std::optional<HaOwnServer> chosen_own_ha_server(const DeckConfig& config);

}  // namespace vtl
