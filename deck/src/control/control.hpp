#pragma once
// The computer's applications.
#include "app/clock.hpp"
#include "app/job_msg.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "api/records.hpp"

namespace vtl {

struct DeckApp;

void apply_control_msg(DeckApp& app, JobMsg::Apps& m, Instant now);
void apply_control_msg(DeckApp& app, JobMsg::AppIcon& m, Instant now);

// Asks the active computer for its applications unless a request runs;
// without a computer the error text says to choose one.
void refresh_app_list(DeckApp& app, Instant now);
// From `position` on, the next entry whose lower-cased name, comment or id
// contains the lower-cased query (every entry for an empty one); the
// position moves past it.
std::optional<AppEntry> next_app_matching_search(const std::vector<AppEntry>& apps, std::size_t& position,
                                                 std::string_view lowered_query);
// Starts icon requests for those of `apps` that have an icon not cached,
// failed or being fetched: at most 24 per call.
void fetch_app_icon(DeckApp& app, const std::vector<AppEntry>& apps, Instant now);
// Makes textures of the icons fetched since the last call (fitted in 128 px).
void app_icon_texture(DeckApp& app);

// An application list request silent for 8 s no longer blocks the next one.
void expire_apps_flag(DeckApp& app, Instant now);

}  // namespace vtl
