#pragma once
// The computer's applications: the list, the icons and the launch.
#include "app/clock.hpp"
#include "app/job_msg.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/daemon_client.hpp"
#include "api/records.hpp"
#include "i18n/tr.hpp"

namespace vtl {

struct DeckApp;

void apply_control_msg(DeckApp& app, JobMsg::Apps& m, Instant now);
void apply_control_msg(DeckApp& app, JobMsg::AppIcon& m, Instant now);

// The job bodies, run on a job thread with the active computer's client.
JobMsg app_list_job(const DaemonClient& client, const JobOrigin& origin);
JobMsg app_icon_job(const DaemonClient& client, const JobOrigin& origin, const std::string& id);
// "{name}: started" in `lang`, or the daemon's error.
JobMsg launch_app_job(const DaemonClient& client, const std::string& id, const std::string& name, UiLang lang);

// Asks the active computer for its applications unless a request runs;
// without a computer the error text says to choose one.
void refresh_app_list(DeckApp& app, Instant now);
// Starts launch_app_job; without a computer the "no active computer" toast.
void launch_app(DeckApp& app, const std::string& id, const std::string& name, Instant now);
// From `position` on, the next entry whose lower-cased name, comment or id
// contains the lower-cased query (every entry for an empty one); the
// position moves past it.
std::optional<AppEntry> next_app_matching_search(const std::vector<AppEntry>& apps, std::size_t& position,
                                                 std::string_view lowered_query);
// Starts icon requests for those of `apps` that have an icon and are in no
// icon collection (a dropped one only once its tile was drawn last frame):
// at most 24 per call. Call once per frame, before the tiles are drawn.
void fetch_app_icon(DeckApp& app, const std::vector<AppEntry>& apps, Instant now);
// Turns the fetched icon files into textures fitted in 128 px.
void app_icon_texture(DeckApp& app);
// A tile or row showing this application's icon is on screen this frame.
void note_app_icon_shown(DeckApp& app, const std::string& id);
// Another computer: the list and every icon collection emptied, the
// textures released.
void forget_computer_apps(DeckApp& app);

// An application list request silent for 8 s no longer blocks the next one.
void expire_apps_flag(DeckApp& app, Instant now);

}  // namespace vtl
