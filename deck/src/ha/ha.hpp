#pragma once
// Home Assistant data on the deck: where it comes from, the jobs that fetch
// states, send calls and store the lists kept on the computer, and how
// their results are applied.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/clock.hpp"
#include "app/job_msg.hpp"
#include "ha/ha_client.hpp"
#include "ha/service_calls.hpp"

namespace vtl {

struct DeckApp;

// The selected own server's client, or none: the computer is the source.
std::optional<HaClient> choose_ha_source(const DeckApp& app);
// Starts one states job unless one runs; without any source it ends at once.
void refresh_ha_states(DeckApp& app, Instant now);
// One job per call; dropped silently without a source. `number` comes back
// with the call's end. False when no job started.
bool send_ha_service_call(DeckApp& app, const HaServiceCall& call, Instant now, std::uint64_t number = 0);
// A card's or scenario's call: what it asks for pends, tied to the call,
// and the call is sent; a call that never leaves leaves nothing pending.
void send_ha_queued_call(DeckApp& app, const QueuedHaCall& item, Instant now);
// The scenario and category lists go to the computer, and only once the
// deck has them from it; without an active computer, or with an own server
// as the source, "no computer". On refusal an error toast and nothing is
// sent. True when a save job started.
bool save_ha_presets(DeckApp& app, Instant now);
bool save_ha_categories(DeckApp& app, Instant now);
// The favourites go to the computer as they are; nothing without one.
void save_ha_favorites(DeckApp& app, std::vector<std::string> favorites, Instant now);

// A source switch, store or deletion: forgets the fetched data (keeping the
// lists, the pending changes, the search and the open panels) and makes the
// next poll fetch at once.
void reset_ha_data(DeckApp& app, Instant now);
// A restarted daemon: drops the entities and views and makes the next
// refresh due.
void forget_ha_data(DeckApp& app, Instant now);

// The end of a page frame: records what the calls' controls asked for as
// pending changes, sends each call, marks the delayed save when a card
// changed the settings, and brings the next poll forward.
void send_ha_page_calls(DeckApp& app, const std::vector<QueuedHaCall>& calls, bool settings_changed, Instant now);

void apply_ha_msg(DeckApp& app, JobMsg::HaStates& m, Instant now);
// A refusal takes away what the call made pending and shows the error; an
// unanswered call keeps it, as the server may have acted.
void apply_ha_msg(DeckApp& app, JobMsg::HaCall& m, Instant now);
void apply_ha_msg(DeckApp& app, JobMsg::HaCategories& m, Instant now);
void apply_ha_msg(DeckApp& app, JobMsg::HaPresets& m, Instant now);

// The states every 4 s while the Home Assistant page is shown.
void poll_ha(DeckApp& app, Instant now);
// Every frame: the phone page's result and expiry, and the save of a name
// edit whose typing has paused.
void keep_ha_page(DeckApp& app, Instant now);

}  // namespace vtl
