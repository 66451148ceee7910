/*
 * Picks one Home Assistant address and token from the settings and builds a client with them; the
 * picked values are views into the config, which must outlive them.
 */
#include "ha/source.hpp"

#include "util/text.hpp"

namespace vtl {

std::optional<HaOwnServer> chosen_own_ha_server(const DeckConfig& config) {
  const std::string_view active = trim(config.ha_active);
  if (!active.empty()) {
    // A match with a blank address or token is passed over and the search goes on.
    for (const HaInstance& s : config.ha_instances)
      if (s.id == active && !is_blank(s.url) && !is_blank(s.token)) return HaOwnServer{s.url, s.token};
  }
  if (!config.ha_instances.empty()) return std::nullopt;
  if (!is_blank(config.ha_url) && !is_blank(config.ha_token)) return HaOwnServer{config.ha_url, config.ha_token};
  return std::nullopt;
}

std::optional<HaClient> choose_ha_source(const DeckConfig& config, UiLang lang, std::chrono::milliseconds limit) {
  const auto own = chosen_own_ha_server(config);
  if (!own) return std::nullopt;
  return HaClient(own->address, own->token, lang, limit);
}

}  // namespace vtl
