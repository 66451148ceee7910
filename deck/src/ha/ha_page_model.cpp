/*
 * Turns one frame's taps and typed text into changes of HaState and DeckConfig, and into the saves
 * and service calls that follow. A change of source edits the config, saves it, then calls
 * reset_ha_data, which bumps ha.source so that late replies of the former source are not applied.
 * The form and the phone page both end in store_ha_server. The list editors work on a copy that
 * commit_list_edit moves into the live list; a name edit only stamps a time, and
 * save_quiet_ha_name_edits sends it later.
 */
#include "ha/ha_page_model.hpp"

#include <algorithm>

#include "app/config_save.hpp"
#include "app/deck_app.hpp"
#include "app/tick.hpp"
#include "app/toast.hpp"
#include "ha/entity.hpp"
#include "ha/ha.hpp"
#include "ha/phone_page.hpp"
#include "util/random.hpp"
#include "util/text.hpp"

namespace vtl {

using namespace std::chrono_literals;

namespace {

const HaStatus* computer_ha_status(const DeckApp& app) {
  return app.link.computer_status ? &app.link.computer_status->ha : nullptr;
}

// The own server ha_active names, when it can be used as the source.
const HaInstance* usable_active_server(const DeckConfig& c) {
  const std::string_view id = trim(c.ha_active);
  if (id.empty()) return nullptr;
  // The first entry with this id decides: if its address or token is blank the result is null, and
  // no later entry is tried.
  for (const HaInstance& s : c.ha_instances)
    if (s.id == id) return !trim(s.url).empty() && !trim(s.token).empty() ? &s : nullptr;
  return nullptr;
}

// The address of the own source: the active server's, or the older pair's.
std::string own_source_address(const DeckConfig& c) {
  if (const HaInstance* s = usable_active_server(c)) return std::string(trim(s->url));
  return std::string(trim(c.ha_url));
}

// With editing_id unset, the next store_ha_server adds a server instead of changing one.
// form_open, form_message and a running phone page are left to the caller.
void empty_form(HaState& ha) {
  ha.editing_id.reset();
  ha.form_name.clear();
  ha.form_url.clear();
  wipe_secret(ha.form_token);
}

// Returns true only if both positions exist, which callers take as a structural change. For 3
// entries, {1, 2} swaps the last two and {2, 3} is refused.
template <class T>
bool swap_inside(std::vector<T>& list, const std::optional<std::pair<std::size_t, std::size_t>>& swap) {
  if (!swap || swap->first >= list.size() || swap->second >= list.size()) return false;
  std::swap(list[swap->first], list[swap->second]);
  return true;
}

template <class T>
bool remove_inside(std::vector<T>& list, const std::optional<std::size_t>& index) {
  if (!index || *index >= list.size()) return false;
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(*index));
  return true;
}

// A list edit takes effect at once; its save waits while only a name is
// being typed, and is sent once per burst.
template <class T, class Save>
void commit_list_edit(DeckApp& app, std::vector<T>& list, std::vector<T>&& copy, bool structural, bool renamed,
                      bool name_left, std::optional<Instant>& edited_at, Save save, Instant now) {
  // With neither flag set the copy is dropped; leaving a field then saves the list as an earlier
  // frame stored it.
  if (structural || renamed) list = std::move(copy);
  // name_left sends nothing unless an edit is waiting. A name changed and left in the same frame,
  // with no earlier stamp, takes the second branch and goes out after the quiet delay.
  if (structural || (name_left && edited_at)) {
    edited_at.reset();
    save(app, now);
  } else if (renamed) {
    edited_at = now;
  }
}

}  // namespace

HaStatusLine ha_status_line(const DeckApp& app) {
  HaStatusLine line;
  // An own source wins even while it is disconnected; the computer's report is read only when
  // there is none. favorites stay empty on this branch.
  if (choose_ha_source(app)) {
    line.configured = true;
    line.connected = app.ha.connected;
    line.address = own_source_address(app.config);
    line.error = app.ha.states_error.empty() ? app.ha.text : app.ha.states_error;
    line.entity_count = app.ha.entities.size();
  } else if (const HaStatus* s = computer_ha_status(app)) {
    line.configured = s->configured;
    line.connected = s->connected;
    line.address = s->url;
    line.error = s->error;
    line.entity_count = s->entities;
    line.favorites = s->favorites;
  }
  return line;
}

std::size_t ha_view_count(const DeckApp& app) {
  // Starts at 1 for the whole home: with favourites, 4 areas and 2 categories the result is 1 + 1
  // + 4 + 2 = 8.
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

// ---- servers panel ------------------------------------------------------------

void apply_ha_server_requests(DeckApp& app, const HaServerRequests& r, Instant now) {
  HaState& ha = app.ha;
  DeckConfig& c = app.config;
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
    // Deleting the active server moves the source to the first one left: of a, b and c, removing
    // an active a makes b active.
    if (c.ha_active == id) c.ha_active = c.ha_instances.empty() ? "" : c.ha_instances.front().id;
    // The form must not outlive the server it edits, or storing it would bring the entry back as a
    // new one.
    if (ha.editing_id == id) {
      empty_form(ha);
      ha.form_open = false;
      stop_phone_link(app);
    }
    sync_and_save_config(app, now);
    reset_ha_data(app, now);
  }
}

void open_new_ha_server_form(HaState& ha) {
  empty_form(ha);
  ha.form_message.clear();
  ha.form_open = true;
}

// ---- connection form -----------------------------------------------------------

const char* ha_form_title(UiLang lang, bool editing, std::size_t own_servers) {
  if (editing) return tr(lang, "изменить сервер", "edit the server");
  if (own_servers > 0) return tr(lang, "добавить сервер", "add a server");
  return tr(lang, "подключить home assistant", "connect home assistant");
}

bool ha_form_cancel_shown(const HaState& ha) { return ha.form_open || ha.editing_id.has_value(); }

void cancel_ha_form(DeckApp& app) {
  empty_form(app.ha);
  app.ha.form_open = false;
  stop_phone_link(app);
}

void refill_ha_form_address(HaState& ha) {
  if (ha.form_url.empty()) ha.form_url = kHaDefaultAddress;
}

void connect_ha_form(DeckApp& app, Instant now) {
  HaState& ha = app.ha;
  // Only a refusal writes the message; on success the reset inside store_ha_server has already
  // cleared it.
  if (!store_ha_server(app, ha.form_name, ha.form_url, ha.form_token, now))
    ha.form_message = tr(app.lang, "нужны адрес и токен", "the address and the token are needed");
}

bool store_ha_server(DeckApp& app, std::string_view name, std::string_view address, std::string_view token,
                     Instant now) {
  // These are copies because the arguments may be views into the form's fields, as connect_ha_form
  // passes them, and empty_form clears those further down.
  const std::string url(trim(address));
  const std::string secret(trim(token));
  // A control character would end up in a request line or header.
  if (url.empty() || secret.empty() || has_control_char(url) || has_control_char(secret)) return false;
  const std::string label(trim(name));
  HaState& ha = app.ha;
  DeckConfig& c = app.config;
  // Taken only after the checks, so a refused store leaves the edit in progress.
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
  // Once a listed server is active the older single pair is dropped; own_source_address would
  // otherwise fall back to it whenever that server is unusable.
  c.ha_url.clear();
  wipe_secret(c.ha_token);
  sync_and_save_config(app, now);
  // The config already names the new server here, and the reset makes a fetch due, so the next
  // poll asks the right source.
  reset_ha_data(app, now);
  empty_form(ha);
  ha.form_open = false;
  show_toast(app, tr(app.lang, "home assistant подключён", "home assistant connected"), ToastKind::Info, now);
  return true;
}

// ---- phone page ------------------------------------------------------------------

void start_phone_link(DeckApp& app, Instant now) {
  if (app.ha.phone) return;
  auto fail = [&](const std::string& message) {
    show_toast_text(app, std::string(tr(app.lang, "страница", "page")) + ": " + message, ToastKind::Error, now);
  };
  const std::optional<std::string> lan = app.services.lan_address ? app.services.lan_address() : std::nullopt;
  if (!lan) return fail("нет адреса в локальной сети");
  auto session = PhoneLinkSession::start(*lan, app.lang, now);
  if (!session) return fail(session.error());
  app.ha.phone = std::move(session).value();
}

void stop_phone_link(DeckApp& app) {
  // The pointer leaves app.ha.phone before stop() runs, so the state already reads as having no
  // page. With none running this does nothing.
  if (auto session = std::move(app.ha.phone)) session->stop();
}

void poll_phone_link(DeckApp& app, Instant now) {
  if (!app.ha.phone) return;
  // Checked before polling, so a pair that arrives after the page was left is not stored.
  if (app.nav.page != Page::Ha) return stop_phone_link(app);
  PhoneLinkSession::Poll result = app.ha.phone->poll(now);
  if (std::holds_alternative<PhoneLinkSession::Expired>(result)) {
    stop_phone_link(app);
    show_toast(app, tr(app.lang, "страница ввода токена истекла", "the token page has expired"), ToastKind::Error,
               now);
  } else if (auto* pair = std::get_if<PhoneLinkPair>(&result)) {
    // result is a value of its own, so the pair outlives the session ended here. Its token is
    // wiped once store_ha_server has made its copy.
    stop_phone_link(app);
    store_ha_server(app, app.ha.form_name, pair->address, pair->token, now);
    wipe_secret(pair->token);
  }
}

// ---- categories editor ------------------------------------------------------------

bool add_ha_category(std::vector<HaCategory>& copy, std::string& name_field) {
  const std::string name(trim(name_field));
  if (name.empty()) return false;
  copy.push_back(HaCategory{random_hex(8), name, {}});
  name_field.clear();
  return true;
}

void apply_ha_category_requests(DeckApp& app, std::vector<HaCategory> copy, const HaCategoryRequests& r,
                                Instant now) {
  // The new category is already in copy, so added only marks the change. With |= both helpers run
  // even if the first changed the list, and remove counts positions in the order swap left.
  bool structural = r.added;
  structural |= swap_inside(copy, r.swap);
  structural |= remove_inside(copy, r.remove);
  commit_list_edit(app, app.ha.categories, std::move(copy), structural, r.renamed, r.name_left,
                   app.ha.categories_edited_at, save_ha_categories, now);
}

// ---- scenarios editor -------------------------------------------------------------

HaPreset new_ha_preset(std::string_view name) { return HaPreset{random_hex(8), std::string(trim(name)), "", {}}; }

QueuedHaCall ha_scenario_call(const HaPresetAction& action) {
  const std::string domain = ha_entity_domain(action.entity_id);
  std::string service = action.service;
  if (!ha_service_allowed(domain, service)) service = ha_turn_on_service(domain).value_or("turn_on");
  QueuedHaCall q;
  // Scenarios saved by earlier versions hold a lamp's temperature beside
  // its rgb equivalent, which Home Assistant refuses in one call.
  nlohmann::json data = domain == "light" ? ha_light_fields_one_per_group(service, action.data) : action.data;
  q.call = HaServiceCall{domain, service, nlohmann::json{{"entity_id", action.entity_id}}, std::move(data)};
  q.entity_id = action.entity_id;
  // Other services leave expect_state empty, so run_ha_scenario records no pending state for them.
  if (service == "turn_on") q.expect_state = "on";
  if (service == "turn_off") q.expect_state = "off";
  return q;
}

void run_ha_scenario(DeckApp& app, const HaPreset& preset, Instant now) {
  for (const HaPresetAction& action : preset.actions) {
    const QueuedHaCall q = ha_scenario_call(action);
    // Keyed by entity: if two actions touch one lamp, the later expected state stands.
    if (q.expect_state) app.ha.pending.states[q.entity_id] = PendingHaState{*q.expect_state, now};
    send_ha_service_call(app, q.call, now);
  }
  // The poll waits for more than 4 s since requested_at, so this makes a fetch due almost at once.
  app.ha.requested_at = now - 4s;
  show_toast_text(app, std::string(tr(app.lang, "сценарий", "scenario")) + " · " + ellipsize(preset.name, 30),
                  ToastKind::Info, now);
}

void apply_ha_scenario_requests(DeckApp& app, std::vector<HaPreset> copy, const HaScenarioRequests& r,
                                Instant now) {
  HaState& ha = app.ha;
  if (r.capture) {
    const std::string name(trim(ha.new_scenario));
    if (!name.empty()) {
      std::vector<HaPresetAction> snapshot = snapshot_active_lights(ha.entities);
      if (snapshot.empty()) {
        show_toast(app, tr(app.lang, "нет включённых ламп — сценарий пустой", "no lights are on — the scenario would be empty"),
                   ToastKind::Error, now);
      } else {
        HaPreset preset = new_ha_preset(name);
        preset.actions = std::move(snapshot);
        // Pushed into the live list because save_ha_presets sends that list, not copy.
        ha.presets.push_back(preset);
        copy.push_back(std::move(preset));  // so that an edit of this frame keeps it
        ha.new_scenario.clear();
        // The list (with any name still being typed) goes out now.
        ha.presets_edited_at.reset();
        // Said only when the save went out; a refused save has said why.
        if (save_ha_presets(app, now))
          show_toast(app, tr(app.lang, "сценарий сохранён", "scenario saved"), ToastKind::Info, now);
      }
    }
  }
  bool structural = swap_inside(copy, r.swap);
  structural |= remove_inside(copy, r.remove);
  if (r.recapture && *r.recapture < copy.size()) {
    std::vector<HaPresetAction> snapshot = snapshot_active_lights(ha.entities);
    // With no lamp lit the scenario keeps its old actions instead of being emptied.
    if (!snapshot.empty()) {
      copy[*r.recapture].actions = std::move(snapshot);
      structural = true;
    }
  }
  // Runs before commit_list_edit, while ha.presets still has the order from before this frame's
  // swap or removal.
  if (r.run && *r.run < ha.presets.size()) run_ha_scenario(app, HaPreset(ha.presets[*r.run]), now);
  commit_list_edit(app, ha.presets, std::move(copy), structural, r.renamed, r.name_left, ha.presets_edited_at,
                   save_ha_presets, now);
}

void save_quiet_ha_name_edits(DeckApp& app, Instant now) {
  HaState& ha = app.ha;
  // Each edit moves the stamp: changes at 0 and 300 ms give one save, at about 800 ms. The two
  // lists wait independently.
  if (ha.categories_edited_at && at_least(*ha.categories_edited_at, now, kHaNameSaveDelay)) {
    ha.categories_edited_at.reset();
    save_ha_categories(app, now);
  }
  if (ha.presets_edited_at && at_least(*ha.presets_edited_at, now, kHaNameSaveDelay)) {
    ha.presets_edited_at.reset();
    save_ha_presets(app, now);
  }
}

}  // namespace vtl
