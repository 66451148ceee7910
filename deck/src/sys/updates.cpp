/*
 * Runs the update and component operations in two halves. The start functions refuse a second run,
 * set a running flag and hand the job what it needs; the job functions work without touching the
 * app and send one message, whose handler clears the flag. A check thus leads to found_release, a
 * download of that release to a file path and version, and an install of that file to the restart.
 */
#include "sys/updates.hpp"

#include <cstdlib>

#include "app/config_save.hpp"
#include "app/deck_app.hpp"
#include "app/toast.hpp"
#include "sys/admin.hpp"
#include "util/paths.hpp"
#include "util/process.hpp"
#include "util/text.hpp"

namespace vtl {
namespace fs = std::filesystem;

namespace {

// An address that does not parse falls back to the built-in source, so callers have no error to
// handle.
UpdateSource configured_source(const DeckApp& app) {
  auto parsed = parse_update_source(app.config.update_remote);
  return parsed ? *parsed : builtin_update_source();
}

}  // namespace

void update_check_job(const Sender<JobMsg>& tx, const UpdateSource& source, const UpdateHttp& http) {
  tx.send(JobMsg::UpdateCheck{check_releases(source, http)});
}

void update_download_job(const Sender<JobMsg>& tx, const UpdateDownload& d, const UpdateHttp& http) {
  // The checksum is fetched first because the download call takes it; without one no file is
  // fetched and only the error is sent.
  auto sum = release_checksum(d.release, d.asset, d.host, d.lang, http);
  if (!sum) {
    tx.send(JobMsg::UpdateDownloaded{err(sum.error())});
    return;
  }
  tx.send(JobMsg::UpdateDownloaded{download_update(d.asset, *sum, d.folder, d.host, *d.counter, d.lang, http),
                                    d.release.version});
}

void update_install_job(const Sender<JobMsg>& tx, const UpdateInstall& install) {
  auto target = update_target_path();
  if (!target) {
    tx.send(JobMsg::UpdateInstalled{err("текущий файл: " + target.error())});
    return;
  }
  tx.send(JobMsg::UpdateInstalled{
      install_update(install.downloaded, *target, TrialStart{install.version, install.lang})});
}

void components_install_job(const Sender<JobMsg>& tx, const std::vector<std::string>& missing,
                            std::string& password, UiLang lang) {
  auto result = install_components(missing, password, lang);
  // Wiped on success and failure alike, and before the send, so this buffer no longer holds the
  // password when the result is handled.
  wipe_secret(password);
  tx.send(JobMsg::ComponentsInstalled{std::move(result)});
}

void start_update_check(DeckApp& app) {
  SystemState& s = app.sys;
  if (s.update_check_running) return;
  s.update_check_running = true;
  s.update_error.clear();
  // If the job cannot start, no message will come to clear the flag, and every later check would
  // be refused.
  if (!app.jobs || !app.jobs->update_check(configured_source(app))) s.update_check_running = false;
}

void start_update_download(DeckApp& app, Instant now) {
  SystemState& s = app.sys;
  if (s.update_downloading || !s.found_release) return;
  // The AppImage runtime sets APPIMAGE, so its presence tells the choice which kind of program is
  // running.
  auto asset = choose_deck_asset(s.found_release->assets, std::getenv("APPIMAGE") != nullptr);
  if (!asset)
    return show_toast(app, tr(app.lang, "в релизе нет файла для дека", "no deck file in the release"),
                      ToastKind::Error, now);
  s.update_downloading = true;
  s.download_total = asset->size;
  s.download_rate = DownloadRate{};
  // Brings back the install step for the new file; while this is set the card offers only the
  // restart.
  s.update_installed = false;
  // A new counter instead of a reset one: a thread still holding the old pointer cannot change
  // this download's count.
  s.download_counter = std::make_shared<std::atomic<std::uint64_t>>(0);
  UpdateDownload d{*s.found_release, *asset, source_host(configured_source(app).base), data_dir() / "updates",
                   s.download_counter, app.lang};
  // Once the job has started, the flag stays set until UpdateDownloaded is applied.
  if (app.jobs && app.jobs->update_download(std::move(d))) return;
  s.update_downloading = false;
  show_spawn_failure(app, now);
}

void start_update_install(DeckApp& app, Instant now) {
  SystemState& s = app.sys;
  if (s.update_installing || s.downloaded_update_path.empty()) return;
  s.update_installing = true;
  if (app.jobs && app.jobs->update_install({s.downloaded_update_path, s.downloaded_update_version, app.lang})) return;
  s.update_installing = false;
  show_spawn_failure(app, now);
}

void sample_update_download(DeckApp& app, Instant now) {
  SystemState& s = app.sys;
  if (!s.update_downloading) return;
  // The count is a lone number that publishes no other data, so relaxed order is enough.
  sample_download(s.download_rate, s.download_counter->load(std::memory_order_relaxed), s.download_total, now);
}

void restart_after_update(DeckApp& app, Instant now) {
  // Has to come first: the exit at the end runs no destructors or exit handlers, so unsaved
  // settings would be lost.
  sync_and_save_config(app, now);
  auto target = update_target_path();
  if (!target)
    return show_toast(app,
                      tr(app.lang, "не нашёл файл приложения — запустите его вручную",
                         "could not find the app file — start it by hand"),
                      ToastKind::Error, now);
  // This process ends only after the new one was started; a failure leaves it running with a
  // toast.
  if (auto st = spawn_detached(target->string()); !st)
    return show_toast_text(app, std::string(tr(app.lang, "перезапуск", "restart")) + ": " + st.error(),
                           ToastKind::Error, now);
  // The settings are on disk; nothing else needs an orderly exit.
  std::_Exit(0);
}

void recheck_components(DeckApp& app) {
  if (app.services.check_components) app.sys.components = app.services.check_components();
}

void start_components_install(DeckApp& app, Instant now) {
  SystemState& s = app.sys;
  if (s.components_installing) return;
  // Missing is judged by the last look-up, so a program installed by hand since then is still
  // listed until a recheck.
  std::vector<std::string> missing;
  for (const ComponentCheck& c : s.components)
    if (!c.present) missing.push_back(c.id);
  if (missing.empty())
    return show_toast(app, tr(app.lang, "все компоненты на месте", "every component is in place"), ToastKind::Info,
                      now);
  s.components_installing = true;
  s.components_output.clear();
  if (app.jobs && app.jobs->components_install(std::move(missing), s.admin_password, app.lang)) return;
  s.components_installing = false;
  show_spawn_failure(app, now);
}

}  // namespace vtl
