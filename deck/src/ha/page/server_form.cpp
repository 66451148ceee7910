/*
 * Turns what was typed into the connection form into a stored server, and holds the small
 * decisions around that form. The fields live in HaState and editing_id tells a change from an
 * addition. Connecting goes through store_ha_server, which checks the input before it touches
 * anything, then updates the config, saves it, resets the data and only then empties the form.
 */
#include "ha/page/server_form.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "app/config_save.hpp"
#include "app/deck_app.hpp"
#include "app/toast.hpp"
#include "ha/ha.hpp"
#include "ha/page/phone_session.hpp"
#include "ha/phone_page.hpp"
#include "util/random.hpp"
#include "util/text.hpp"

namespace vtl {

void empty_ha_server_form(HaState& ha) {
  ha.editing_id.reset();
  ha.form_name.clear();
  ha.form_url.clear();
  wipe_secret(ha.form_token);
}

// Editing wins over the count: with three servers and one being edited the title is "edit the
// server"; with none stored and no edit it is "connect home assistant".
const char* ha_form_title(UiLang lang, bool editing, std::size_t own_servers) {
  if (editing) return tr(lang, "изменить сервер", "edit the server");
  if (own_servers > 0) return tr(lang, "добавить сервер", "add a server");
  return tr(lang, "подключить home assistant", "connect home assistant");
}

// The servers card also shows the form when no own server exists; without form_open or an edit
// there is nothing to go back to.
bool ha_form_cancel_shown(const HaState& ha) { return ha.form_open || ha.editing_id.has_value(); }

void cancel_ha_form(DeckApp& app) {
  empty_ha_server_form(app.ha);
  app.ha.form_open = false;
  stop_phone_link(app);
}

void refill_ha_form_address(HaState& ha) {
  if (ha.form_url.empty()) ha.form_url = kHaDefaultAddress;
}

void connect_ha_form(DeckApp& app, Instant now) {
  HaState& ha = app.ha;
  if (!store_ha_server(app, ha.form_name, ha.form_url, ha.form_token, now))
    ha.form_message = tr(app.lang, "нужны адрес и токен", "the address and the token are needed");
}

bool store_ha_server(DeckApp& app, std::string_view name, std::string_view address, std::string_view token,
                     Instant now) {
  // Copies, because the views may point at the form fields that are emptied further down.
  const std::string url(trim(address));
  const std::string secret(trim(token));
  // A control character would end up in a request line or header.
  if (url.empty() || secret.empty() || has_control_char(url) || has_control_char(secret)) return false;
  const std::string label(trim(name));
  HaState& ha = app.ha;
  DeckConfig& c = app.config;
  // Taken only after the checks, so that a refused input leaves the edit running.
  const std::optional<std::string> editing = std::exchange(ha.editing_id, std::nullopt);
  auto it = editing ? std::find_if(c.ha_instances.begin(), c.ha_instances.end(),
                                   [&](const HaInstance& s) { return s.id == *editing; })
                    : c.ha_instances.end();
  if (it != c.ha_instances.end()) {
    it->name = label;
    it->url = url;
    it->token = secret;
    c.ha_active = it->id;
  } else {
    // A new server; also one whose edited original has gone meanwhile, so
    // that what was typed is not lost.
    c.ha_instances.push_back(HaInstance{random_hex(4), label, url, secret});
    c.ha_active = c.ha_instances.back().id;
  }
  c.ha_url.clear();
  wipe_secret(c.ha_token);
  sync_and_save_config(app, now);
  reset_ha_data(app, now);
  empty_ha_server_form(ha);
  ha.form_open = false;
  show_toast(app, tr(app.lang, "home assistant подключён", "home assistant connected"), ToastKind::Info, now);
  return true;
}

}  // namespace vtl
