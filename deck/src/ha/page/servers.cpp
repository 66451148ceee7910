/*
 * Carries out what the servers card collected in one frame: switching the source, loading a server
 * into the form, or deleting one. Servers are found by id, so a request for one that has gone
 * meanwhile changes no form field. Switching and deleting save the config before the data is
 * reset.
 */
#include "ha/page/servers.hpp"

#include <algorithm>

#include "app/config_save.hpp"
#include "app/deck_app.hpp"
#include "app/toast.hpp"
#include "ha/ha.hpp"
#include "ha/page/phone_session.hpp"
#include "ha/page/server_form.hpp"

namespace vtl {

void apply_ha_server_requests(DeckApp& app, const HaServerRequests& r, Instant now) {
  HaState& ha = app.ha;
  DeckConfig& c = app.config;
  // Choosing the current source again does nothing: no save, no reset, no toast.
  if (r.choose && *r.choose != c.ha_active) {
    c.ha_active = *r.choose;
    sync_and_save_config(app, now);
    reset_ha_data(app, now);
    show_toast(app, tr(app.lang, "источник home assistant переключён", "home assistant source switched"),
               ToastKind::Info, now);
  }
  if (r.change) {
    auto it = std::find_if(c.ha_instances.begin(), c.ha_instances.end(),
                           [&](const HaInstance& s) { return s.id == *r.change; });
    if (it != c.ha_instances.end()) {
      ha.editing_id = it->id;
      ha.form_name = it->name;
      ha.form_url = it->url;
      ha.form_token = it->token;
      ha.form_message.clear();
      ha.form_open = true;
    }
  }
  if (r.remove) {
    const std::string id = *r.remove;
    std::erase_if(c.ha_instances, [&](const HaInstance& s) { return s.id == id; });
    // Deleting the active server moves on to the first one left, or to the computer when the list
    // is empty.
    if (c.ha_active == id) c.ha_active = c.ha_instances.empty() ? "" : c.ha_instances.front().id;
    if (ha.editing_id == id) {
      empty_ha_server_form(ha);
      ha.form_open = false;
      stop_phone_link(app);
    }
    sync_and_save_config(app, now);
    reset_ha_data(app, now);
  }
}

void open_new_ha_server_form(HaState& ha) {
  empty_ha_server_form(ha);
  ha.form_message.clear();
  ha.form_open = true;
}

}  // namespace vtl
