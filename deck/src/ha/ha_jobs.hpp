#pragma once
// The bodies of the Home Assistant jobs: each blocks on its requests (own
// server or the computer's daemon) and gives the one result its JobMsg
// carries. The starters run them on job threads.
#include <memory>
#include <string>
#include <vector>

#include "api/daemon_client.hpp"
#include "api/records.hpp"
#include "ha/cover_step.hpp"
#include "ha/entity_list.hpp"
#include "ha/ha_client.hpp"
#include "ha/service_calls.hpp"
#include "util/result.hpp"

namespace vtl {

Result<HaStates> fetch_ha_states_direct(const HaClient& client);
Result<HaStates> fetch_ha_states_via_daemon(const DaemonClient& client);
// Makes a fetched list ready for the page, on the job thread: only the
// attributes the deck reads are kept, and the facts every frame needs are
// worked out. None for a failed fetch.
std::shared_ptr<const HaEntityIndex> prepare_ha_states(Result<HaStates>& states);
// cover.step is first resolved into a real service; the memory that
// decision wrote is taken back when the server refuses the command.
HaCallResult run_ha_call_direct(const HaClient& client, const HaServiceCall& call,
                                CoverStepMemory& memory = CoverStepMemory::process());
// Refused when the daemon answers with an error status (its own or the
// server's it relays) or the request never reached it; unanswered without
// a reply.
HaCallResult run_ha_call_via_daemon(const DaemonClient& client, const HaServiceCall& call);
Result<std::vector<HaPreset>> post_ha_presets(const DaemonClient& client, const std::vector<HaPreset>& presets);
Result<std::vector<HaCategory>> post_ha_categories(const DaemonClient& client,
                                                   const std::vector<HaCategory>& categories);
// The success text is empty.
Result<std::string> post_ha_favorites(const DaemonClient& client, const std::vector<std::string>& favorites);

}  // namespace vtl
