#include "ha/ha.hpp"

#include "app/config_save.hpp"
#include "app/deck_app.hpp"
#include "app/toast.hpp"
#include "ha/source.hpp"

namespace vtl {

using namespace std::chrono_literals;

namespace {

void not_loaded_toast(DeckApp& app, Instant now) {
  show_toast_text(app,
                  tr(app.lang, "ещё не загружено с компьютера — ничего не сохранено",
                     "not loaded from the computer yet — nothing saved"),
                  ToastKind::Error, now);
}

// Categories and scenarios live on the computer and go back to it only
// once its own lists were loaded, so an edit never replaces lists it has
// not seen. An own server's data carries no lists: on that path there is
// no computer to load them from.
bool ha_list_savable(DeckApp& app, const std::optional<std::uint64_t>& from_computer, Instant now) {
  if (!app.jobs) return false;
  if (!active_host(app.config) || choose_ha_source(app)) {
    show_toast(app, tr(app.lang, "нет компьютера", "no computer"), ToastKind::Error, now);
    return false;
  }
  if (from_computer != app.link.generation) return not_loaded_toast(app, now), false;
  return true;
}

}  // namespace

std::optional<HaClient> choose_ha_source(const DeckApp& app) { return choose_ha_source(app.config, app.lang); }

void refresh_ha_states(DeckApp& app, Instant now) {
  HaState& ha = app.ha;
  if (ha.in_flight || !app.jobs) return;
  ha.in_flight = true;
  ha.requested_at = now;
  bool started = false;
  if (auto client = choose_ha_source(app)) {
    started = app.jobs->ha_states_direct(*client, ha.source);
  } else if (const HostConfig* host = active_host(app.config)) {
    started = app.jobs->ha_states(*host, current_origin(app), ha.source);
  } else {
    ha.in_flight = false;  // no source: nothing to ask, nothing to say
    return;
  }
  if (!started) {
    ha.in_flight = false;
    show_spawn_failure(app, now);
  }
}

bool send_ha_service_call(DeckApp& app, const HaServiceCall& call, Instant now, std::uint64_t number) {
  if (!app.jobs) return false;
  bool started = false;
  if (auto client = choose_ha_source(app)) {
    started = app.jobs->ha_call_direct(*client, call, number);
  } else if (const HostConfig* host = active_host(app.config)) {
    started = app.jobs->ha_call(*host, call, number);
  } else {
    return false;  // no source: nothing to say
  }
  if (!started) show_spawn_failure(app, now);
  return started;
}

void send_ha_queued_call(DeckApp& app, const QueuedHaCall& item, Instant now) {
  const std::uint64_t number = ++app.ha.calls_sent;
  record_pending_change(app.ha.pending, item, number, now);
  if (!send_ha_service_call(app, item.call, now, number)) drop_pending_of_call(app.ha.pending, number);
}

bool save_ha_presets(DeckApp& app, Instant now) {
  if (!ha_list_savable(app, app.ha.presets_from_computer, now)) return false;
  const HostConfig* host = active_host(app.config);
  if (app.jobs->ha_save_presets(*host, current_origin(app), app.ha.presets, ++app.ha.presets_save_seq)) return true;
  show_spawn_failure(app, now);
  return false;
}

bool save_ha_categories(DeckApp& app, Instant now) {
  if (!ha_list_savable(app, app.ha.categories_from_computer, now)) return false;
  const HostConfig* host = active_host(app.config);
  if (app.jobs->ha_save_categories(*host, current_origin(app), app.ha.categories, ++app.ha.categories_save_seq))
    return true;
  show_spawn_failure(app, now);
  return false;
}

void save_ha_favorites(DeckApp& app, std::vector<std::string> favorites, Instant now) {
  const HostConfig* host = active_host(app.config);
  if (!host || !app.jobs) return;
  if (!app.jobs->ha_save_favorites(*host, std::move(favorites))) show_spawn_failure(app, now);
}

void reset_ha_data(DeckApp& app, Instant now) {
  HaState& ha = app.ha;
  ha.entities.clear();
  ha.areas.edit().clear();
  ha.views.edit().clear();
  ha.connected = false;
  ha.loaded = false;
  ha.text.clear();
  ha.states_error.clear();
  ha.form_message.clear();
  ha.view_index = 0;
  ha.page_index = 0;
  ha.requested_at = now - 60s;
  // Whatever was asked of the old source is no longer wanted, and the
  // lists shown may not be the computer's any more.
  ++ha.source;
  ha.categories_from_computer.reset();
  ha.presets_from_computer.reset();
}

void forget_ha_data(DeckApp& app, Instant now) {
  HaState& ha = app.ha;
  ha.entities.clear();
  ha.views.edit().clear();
  ha.loaded = false;
  ha.connected = false;
  ha.age_ms = 0;
  ha.text.clear();
  ha.states_error.clear();
  ha.pending = {};  // what was asked of the old daemon's run says nothing now
  ha.requested_at = now - 60s;
}

void send_ha_page_calls(DeckApp& app, const std::vector<QueuedHaCall>& calls, bool settings_changed, Instant now) {
  if (settings_changed) mark_save_due(app, now);
  for (const QueuedHaCall& item : calls) send_ha_queued_call(app, item, now);
  if (!calls.empty()) app.ha.requested_at = now - 4s;
}

}  // namespace vtl
