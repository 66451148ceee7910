/*
 * Works out what the page says about its data source, reading the app's state without changing it.
 * A chosen own server comes first and the computer's report second; with neither, the status line
 * keeps its defaults. The source line combines that status with the view count and shortens long
 * names and addresses.
 */
#include "ha/page/status.hpp"

#include "app/deck_app.hpp"
#include "ha/entity.hpp"
#include "ha/source.hpp"
#include "util/text.hpp"

namespace vtl {

namespace {

const HaStatus* computer_ha_status(const DeckApp& app) {
  return app.link.computer_status ? &app.link.computer_status->ha : nullptr;
}

// The own server ha_active names, when it can be used as the source.
const HaInstance* usable_active_server(const DeckConfig& c) {
  // Trimmed, so that an id of spaces counts as no own server.
  const std::string_view id = trim(c.ha_active);
  if (id.empty()) return nullptr;
  for (const HaInstance& s : c.ha_instances)
    if (s.id == id) return !trim(s.url).empty() && !trim(s.token).empty() ? &s : nullptr;
  return nullptr;
}

}  // namespace

HaStatusLine ha_status_line(const DeckApp& app) {
  HaStatusLine line;
  if (const auto own = chosen_own_ha_server(app.config)) {
    line.configured = true;
    line.connected = app.ha.connected;
    line.address = std::string(trim(own->address));
    // A states error takes precedence; the general text fills in only when there is none.
    line.error = app.ha.states_error.empty() ? app.ha.text : app.ha.states_error;
    line.entity_count = app.ha.entities.size();
  } else if (const HaStatus* s = computer_ha_status(app)) {
    line.configured = s->configured;
    line.connected = s->connected;
    line.address = s->url;
    line.error = s->error;
    line.entity_count = s->entities;
  }
  return line;
}

HaFavorites ha_favorites(const DeckApp& app) {
  // Static because HaFavorites holds a reference to the list; a local vector would be gone on
  // return.
  static const std::vector<std::string> none;
  // Revisions of their own for "an own server" and "no computer status",
  // beside the status's.
  if (chosen_own_ha_server(app.config)) return {none, UINT64_MAX};
  // Refers to the list inside the computer's status, so the result must not be kept past a change
  // of that status.
  if (const HaStatus* s = computer_ha_status(app)) return {s->favorites, app.link.status_revision};
  return {none, UINT64_MAX - 1};
}

std::size_t ha_view_count(const DeckApp& app) {
  std::size_t n = 1;
  if (const HaStatus* s = computer_ha_status(app); s && !s->favorites.empty()) ++n;
  return n + app.ha.entities.index().areas + app.ha.categories.size();
}

std::string ha_source_line(const DeckApp& app, const HaStatusLine& status) {
  const UiLang lang = app.lang;
  std::string source;
  if (const HaInstance* s = usable_active_server(app.config))
    source = ellipsize(ha_instance_label(*s), 24) + " · " + ellipsize(status.address, 32);
  else
    source = std::string(tr(lang, "компьютер", "the computer")) + " · " + ellipsize(status.address, 40);
  return source + " · " + std::to_string(status.entity_count) + " " + tr(lang, "сущностей", "entities") + " · " +
         std::to_string(ha_view_count(app)) + " " + tr(lang, "комнат", "rooms");
}

std::optional<std::string> ha_status_error_line(const HaStatusLine& status) {
  if (status.error.empty()) return std::nullopt;
  return ellipsize(status.error, 90);
}

}  // namespace vtl
