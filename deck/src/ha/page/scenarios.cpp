/*
 * Turns scenarios into Home Assistant calls and applies what the editor asked for in a frame. The
 * requests work on the editor's copy of the presets, which commit_list_edit then puts in place of
 * the live list. A capture is the exception: it goes into both lists and is saved straight away.
 */
#include "ha/page/scenarios.hpp"

#include <string>

#include "app/deck_app.hpp"
#include "app/toast.hpp"
#include "ha/entity.hpp"
#include "ha/ha.hpp"
#include "ha/page/name_edits.hpp"
#include "util/random.hpp"
#include "util/text.hpp"

namespace vtl {

using namespace std::chrono_literals;

HaPreset new_ha_preset(std::string_view name) { return HaPreset{random_hex(8), std::string(trim(name)), "", {}}; }

QueuedHaCall ha_scenario_call(const HaPresetAction& action) {
  const std::string domain = ha_entity_domain(action.entity_id);
  std::string service = action.service;
  // The fallback replaces the service before the expected state is chosen below, so a replaced
  // service sets the expectation, not the stored one.
  if (!ha_service_allowed(domain, service)) service = ha_turn_on_service(domain).value_or("turn_on");
  QueuedHaCall q;
  // Scenarios saved by earlier versions hold a lamp's temperature beside
  // its rgb equivalent, which Home Assistant refuses in one call.
  nlohmann::json data = domain == "light" ? ha_light_fields_one_per_group(service, action.data) : action.data;
  // The double braces make a JSON object, such as {"entity_id": "light.desk"}.
  q.call = HaServiceCall{domain, service, nlohmann::json{{"entity_id", action.entity_id}}, std::move(data)};
  q.entity_id = action.entity_id;
  // Other services leave the expected state unset.
  if (service == "turn_on") q.expect_state = "on";
  if (service == "turn_off") q.expect_state = "off";
  return q;
}

void run_ha_scenario(DeckApp& app, const HaPreset& preset, Instant now) {
  for (const HaPresetAction& action : preset.actions) send_ha_queued_call(app, ha_scenario_call(action), now);
  // Back-dates the last request, so whatever measures its age from here finds 4 s already gone.
  app.ha.requested_at = now - 4s;
  show_toast_text(app, std::string(tr(app.lang, "сценарий", "scenario")) + " · " + ellipsize(preset.name, 30),
                  ToastKind::Info, now);
}

void apply_ha_scenario_requests(DeckApp& app, std::vector<HaPreset> copy, const HaScenarioRequests& r,
                                Instant now) {
  HaState& ha = app.ha;
  if (r.capture) {
    // A blank name ends the capture silently, and with no lamps on the typed name stays in the
    // field for another try.
    const std::string name(trim(ha.new_scenario));
    if (!name.empty()) {
      std::vector<HaPresetAction> snapshot = snapshot_active_lights(ha.entities);
      if (snapshot.empty()) {
        show_toast(app, tr(app.lang, "нет включённых ламп — сценарий пустой", "no lights are on — the scenario would be empty"),
                   ToastKind::Error, now);
      } else {
        HaPreset preset = new_ha_preset(name);
        preset.actions = std::move(snapshot);
        // Needed beside the copy, because the copy replaces the live list only after a structural
        // edit or a rename.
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
  // Runs after the swap and the removal, so the index is checked against the list as it now
  // stands. An empty snapshot keeps the old actions and causes no save.
  if (r.recapture && *r.recapture < copy.size()) {
    std::vector<HaPresetAction> snapshot = snapshot_active_lights(ha.entities);
    if (!snapshot.empty()) {
      copy[*r.recapture].actions = std::move(snapshot);
      structural = true;
    }
  }
  // Takes the preset from the live list before the commit below replaces it, so the index still
  // matches the row that was drawn. A capture does not shift it, as it appends at the end.
  if (r.run && *r.run < ha.presets.size()) run_ha_scenario(app, HaPreset(ha.presets[*r.run]), now);
  commit_list_edit(app, ha.presets, std::move(copy), structural, r.renamed, r.name_left, ha.presets_edited_at,
                   save_ha_presets, now);
}

}  // namespace vtl
