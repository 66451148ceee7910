#include "ha/ha_jobs.hpp"

#include <chrono>

#include "api/daemon_api.hpp"
#include "app/heap.hpp"
#include "ha/entity.hpp"

namespace vtl {

Result<HaStates> fetch_ha_states_direct(const HaClient& client) { return client.fetch_states(); }

Result<HaStates> fetch_ha_states_via_daemon(const DaemonClient& client) {
  return fetch_ha_states_from_daemon(client).to_result();
}

std::shared_ptr<const HaEntityIndex> prepare_ha_states(Result<HaStates>& states) {
  if (!states) return nullptr;
  for (HaEntity& e : states->entities) ha_keep_read_attributes(e);
  auto index = std::make_shared<const HaEntityIndex>(ha_entity_index(states->entities));
  // The reply's text, its parsed tree and the dropped attributes are gone.
  give_back_free_heap();
  return index;
}

Result<std::string> run_ha_call_direct(const HaClient& client, const HaServiceCall& call, CoverStepMemory& memory) {
  std::string service = call.service;
  if (call.domain == "cover" && call.service == "step") {
    auto resolved = resolve_cover_step(client, call.target, memory, std::chrono::steady_clock::now());
    if (!resolved) return err(resolved.error());
    service = std::move(resolved).value();
  }
  auto done = client.call_service(call.domain, service, call.target, call.data);
  if (!done) return err(done.error());
  return std::string();
}

Result<std::string> run_ha_call_via_daemon(const DaemonClient& client, const HaServiceCall& call) {
  auto done = call_ha_service_via_daemon(client, HaCallRequest{call.domain, call.service, call.target, call.data});
  if (!done) return err(done.error_text());
  return std::string();
}

Result<std::vector<HaPreset>> post_ha_presets(const DaemonClient& client, const std::vector<HaPreset>& presets) {
  return post_ha_presets_to_daemon(client, presets).to_result();
}

Result<std::vector<HaCategory>> post_ha_categories(const DaemonClient& client,
                                                   const std::vector<HaCategory>& categories) {
  return post_ha_categories_to_daemon(client, categories).to_result();
}

Result<std::string> post_ha_favorites(const DaemonClient& client, const std::vector<std::string>& favorites) {
  auto done = post_ha_favorites_to_daemon(client, favorites);
  if (!done) return err(done.error_text());
  return std::string();
}

}  // namespace vtl
