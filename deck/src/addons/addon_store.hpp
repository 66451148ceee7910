#pragma once
// The addon store on the deck: refreshing the package lists of the stored
// stores, installing one package (checksum, local install, then the active
// computer), and applying the results.
#include <optional>
#include <string>
#include <vector>

#include "addons/addons.hpp"
#include "addons/store_catalog.hpp"
#include "api/daemon_client.hpp"
#include "app/clock.hpp"
#include "app/job_msg.hpp"
#include "i18n/tr.hpp"

namespace vtl {

struct DeckApp;

// Starts the store job unless one runs; with no stores only empties the list.
void refresh_addon_store(DeckApp& app, Instant now);
// Starts the install job unless one runs (a request meanwhile is dropped).
void install_from_store(DeckApp& app, CatalogEntry entry, Instant now);
// Stores the declared defaults of settings that have none (null counts as
// none) and takes over the addon's sound files. Does not save.
void seed_addon_setting_defaults(DeckConfig& config, const InstalledAddon& addon);

// The job bodies, run on their own threads.
JobMsg::AddonStore addon_store_job(const std::vector<std::string>& repos);
JobMsg::AddonInstalled addon_install_job(const CatalogEntry& entry, const std::optional<DaemonClient>& computer,
                                         UiLang lang);

void apply_addons_msg(DeckApp& app, JobMsg::AddonStore& m, Instant now);
void apply_addons_msg(DeckApp& app, JobMsg::AddonInstalled& m, Instant now);

}  // namespace vtl
