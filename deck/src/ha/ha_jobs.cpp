/*
 * Carries Home Assistant requests through to the end on the calling thread and turns each outcome
 * into one result value. The work goes either straight to the server through HaClient or to the
 * computer's daemon through DaemonClient. A fetched list then goes through prepare_ha_states,
 * which shrinks it in place and returns the index built from it.
 */
#include "ha/ha_jobs.hpp"

#include <chrono>
#include <optional>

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
  // Trimming edits the caller's list and has to come before the index, so that the index describes
  // the entities as they stay.
  for (HaEntity& e : states->entities) ha_keep_read_attributes(e);
  auto index = std::make_shared<const HaEntityIndex>(ha_entity_index(states->entities));
  // The reply's text, its parsed tree and the dropped attributes are gone.
  give_back_free_heap();
  return index;
}

HaCallResult run_ha_call_direct(const HaClient& client, const HaServiceCall& call, CoverStepMemory& memory) {
  std::string service = call.service;
  // Stays empty for a service other than cover.step, so an ordinary call that is refused leaves
  // the step memory alone.
  std::optional<CoverStepMemory::Undo> decided;
  if (call.domain == "cover" && call.service == "step") {
    auto resolved = resolve_cover_step(client, call.target, memory, std::chrono::steady_clock::now(), &decided);
    // A step that can't be resolved ends here as a refusal, before any service call is sent.
    if (!resolved) return HaCallResult::refused(resolved.error());
    service = std::move(resolved).value();
  }
  HaCallResult done = client.call_service(call.domain, service, call.target, call.data);
  // Taken back before the result is sent, so the card reads the old memory
  // in the frame that shows the refusal.
  if (decided && done.end() == HaCallEnd::Refused) memory.take_back(*decided);
  return done;
}

HaCallResult run_ha_call_via_daemon(const DaemonClient& client, const HaServiceCall& call) {
  auto done = call_ha_service_via_daemon(client, HaCallRequest{call.domain, call.service, call.target, call.data});
  // The HTTP status and the curl code both go along, so the result can tell an error reply from a
  // request that got none.
  if (!done) return HaCallResult::failed(done.error().status, done.error().curl_code, done.error_text());
  return {};
}

Result<std::vector<HaPreset>> post_ha_presets(const DaemonClient& client, const std::vector<HaPreset>& presets) {
  return post_ha_presets_to_daemon(client, presets).to_result();
}

Result<std::vector<HaCategory>> post_ha_categories(const DaemonClient& client,
                                                   const std::vector<HaCategory>& categories) {
  return post_ha_categories_to_daemon(client, categories).to_result();
}

Result<std::string> post_ha_favorites(const DaemonClient& client, const std::vector<std::string>& favorites) {
  // What the daemon answers on success is dropped; only a failure carries text.
  auto done = post_ha_favorites_to_daemon(client, favorites);
  if (!done) return err(done.error_text());
  return std::string();
}

}  // namespace vtl
