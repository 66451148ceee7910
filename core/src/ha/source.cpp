#include "ha/source.hpp"

#include "util/text.hpp"

namespace vtl {

std::optional<HaClient> choose_ha_source(const DeckConfig& config, UiLang lang, std::chrono::milliseconds limit) {
  const std::string_view active = trim(config.ha_active);
  if (!active.empty()) {
    for (const HaInstance& s : config.ha_instances)
      if (s.id == active && !is_blank(s.url) && !is_blank(s.token)) return HaClient(s.url, s.token, lang, limit);
  }
  if (!config.ha_instances.empty()) return std::nullopt;
  if (!is_blank(config.ha_url) && !is_blank(config.ha_token))
    return HaClient(config.ha_url, config.ha_token, lang, limit);
  return std::nullopt;
}

}  // namespace vtl
