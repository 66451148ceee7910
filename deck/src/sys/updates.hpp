#pragma once
// Release updates and helper components on the deck: what the updates card
// and the components rows start. Each operation is one detached job that
// sends one JobMsg; its state lives in SystemState.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/clock.hpp"
#include "app/jobs.hpp"
#include "app/job_msg.hpp"
#include "i18n/tr.hpp"
#include "update/release.hpp"
#include "update/update_jobs.hpp"

namespace vtl {

struct DeckApp;

// What a download job takes with it.
struct UpdateDownload {
  FoundRelease release;  // for its checksum assets
  ReleaseAsset asset;
  std::string host;      // the source's host: the only one files come from
  std::filesystem::path folder;
  std::shared_ptr<std::atomic<std::uint64_t>> counter;
  UiLang lang = UiLang::Russian;
};

// What an install job takes with it: the downloaded file and the version of
// the release it came from, which the new file must name.
struct UpdateInstall {
  std::string downloaded;
  std::string version;
  UiLang lang = UiLang::Russian;
};

// Job bodies, run on their own threads by the job launcher.
void update_check_job(const Sender<JobMsg>& tx, const UpdateSource& source, const UpdateHttp& http);
void update_download_job(const Sender<JobMsg>& tx, const UpdateDownload& d, const UpdateHttp& http);
void update_install_job(const Sender<JobMsg>& tx, const UpdateInstall& install);
// Overwrites `password` when done.
void components_install_job(const Sender<JobMsg>& tx, const std::vector<std::string>& missing,
                            std::string& password, UiLang lang);

// Unless one runs: the configured source, else the built-in one.
void start_update_check(DeckApp& app);
// "download update": the deck's file of the found release.
void start_update_download(DeckApp& app, Instant now);
// "install": the last download over the program file; presses while an
// install runs are ignored.
void start_update_install(DeckApp& app, Instant now);
// Once per frame while downloading: the rate and time left.
void sample_update_download(DeckApp& app, Instant now);
// "restart": saves, starts the program file and ends this process.
void restart_after_update(DeckApp& app, Instant now);

// "check" and "install the missing ones" of the components rows.
void recheck_components(DeckApp& app);
void start_components_install(DeckApp& app, Instant now);

}  // namespace vtl
