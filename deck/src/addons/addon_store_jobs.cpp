/*
 * Starts the addon store's two background jobs and holds their bodies. A starter sets its mark in
 * app.addons, copies what the job needs into the closure and returns; the job does not touch
 * DeckApp but sends its result through job_tx. The mark bars a second start until apply_addons_msg
 * clears it, or the starter itself when no thread could be started.
 */
#include <utility>

#include "addons/addon_install.hpp"
#include "addons/addons.hpp"
#include "addons/addon_store.hpp"
#include "api/daemon_api.hpp"
#include "app/deck_app.hpp"
#include "app/jobs.hpp"
#include "app/toast.hpp"
#include "util/digest.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

// Gives the place in the config to write a cue's path to, or null for an unknown cue, which the
// caller skips.
std::string* sound_slot(SoundCfg& sound, std::string_view cue) {
  if (cue == "click") return &sound.click;
  if (cue == "navigate") return &sound.navigate;
  if (cue == "open") return &sound.open;
  if (cue == "back") return &sound.back;
  if (cue == "notify") return &sound.notify;
  if (cue == "error") return &sound.error;
  if (cue == "startup") return &sound.startup;
  return nullptr;
}

}  // namespace

void refresh_addon_store(DeckApp& app, Instant now) {
  AddonStoreState& s = app.addons;
  if (s.store_busy) return;
  const std::vector<std::string>& repos = app.config.addons.repos;
  if (repos.empty()) {
    // With the last store removed no job runs to replace the old list, so it is emptied here.
    s.store_entries.clear();
    s.store_errors.clear();
    return;
  }
  s.store_busy = true;
  s.store_refreshed_at = now;
  // repos is a reference into the config, but the capture copies the list, so the job is not
  // affected when the config changes meanwhile.
  if (!spawn_job([repos, tx = app.job_tx] { tx.send(addon_store_job(repos)); })) {
    s.store_busy = false;
    show_spawn_failure(app, now);
  }
}

JobMsg::AddonStore addon_store_job(const std::vector<std::string>& repos) {
  JobMsg::AddonStore out;
  for (const std::string& repo : repos) {
    auto catalog = fetch_store_catalog(repo);
    // A store that fails adds its error, parted by "; ", and the other stores are still read;
    // entries and errors can both come back.
    if (!catalog) {
      if (!out.errors.empty()) out.errors += "; ";
      out.errors += catalog.error();
      continue;
    }
    for (auto& e : catalog->entries) out.entries.push_back(std::move(e));
  }
  return out;
}

void install_from_store(DeckApp& app, CatalogEntry entry, Instant now) {
  AddonStoreState& s = app.addons;
  if (s.installing_addon) return;
  // Has to come before entry is moved into the closure below.
  s.installing_addon = entry.id;
  std::optional<DaemonClient> computer;
  // Without an active host computer stays empty and the package is installed on the deck only.
  if (const HostConfig* host = active_host(app.config)) computer = new_daemon_client(host->url, host->token);
  const bool started = spawn_job([entry = std::move(entry), computer = std::move(computer), lang = app.lang,
                                  tx = app.job_tx] { tx.send(addon_install_job(entry, computer, lang)); });
  if (!started) {
    s.installing_addon.reset();
    show_spawn_failure(app, now);
  }
}

JobMsg::AddonInstalled addon_install_job(const CatalogEntry& entry, const std::optional<DaemonClient>& computer,
                                         UiLang lang) {
  const std::string url(trim(entry.url));
  if (!url.starts_with("http://") && !url.starts_with("https://"))
    return {err("ссылка должна начинаться с http:// или https://")};
  const std::string expected(trim(entry.sha256));
  // Unchecked bytes only ever come over a connection that proves its server.
  if (expected.empty() && !url.starts_with("https://"))
    return {err(tr(lang, "пакет без контрольной суммы ставится только по https://",
                   "a package without a checksum installs only over https://"))};
  auto bytes = download_addon_package(url);
  if (!bytes) return {err(bytes.error())};
  if (!expected.empty()) {
    // Checked before install_addon_bytes, so a mismatch installs nothing. Case is ignored because
    // a catalogue may write its hex digits in capitals.
    const std::string got = hex_digest(sha256(*bytes));
    if (!ascii_eq_ignore_case(expected, got))
      return {err("контрольная сумма не совпала: ожидалось " + expected + ", получено " + got)};
  }
  auto installed = install_addon_bytes(addon_name_from_link(url), *bytes);
  if (!installed) {
    // This one error is known by its text and translated; other errors are passed on unchanged.
    if (installed.error() == kAddonCopyLimitText) return {err(tr(lang, kAddonCopyLimitText.data(), kAddonCopyLimitTextEn.data()))};
    return {err(installed.error())};
  }
  JobMsg::AddonInstalled::Done done{std::move(*installed), {}};
  if (computer) {
    auto asked = install_addon_on_computer(*computer, entry.url);
    // A failure on the computer does not undo the install on the deck: the result is still a
    // success, with the reason as a note.
    if (!asked) done.computer_note = asked.error().message;
  }
  return {std::move(done)};
}

void seed_addon_setting_defaults(DeckConfig& config, const InstalledAddon& addon) {
  const AddonManifest& m = addon.manifest;
  for (const AddonField& field : m.settings)
    if (get_addon_setting(config.addons.values, m.id, field.key).is_null())
      set_addon_setting(config.addons.values, m.id, field.key, field.default_value);
  // Unlike the settings above, which keep a stored value, a sound replaces the path already in its
  // slot.
  for (const auto& [cue, file] : m.deck.sounds) {
    std::string* slot = sound_slot(config.sound, cue);
    if (!slot) continue;
    auto path = addon_file_path(addon.folder, file);
    // The error_code overload reports a missing or unreadable file as false instead of throwing;
    // the slot then keeps its old sound.
    std::error_code ec;
    if (!path || !std::filesystem::is_regular_file(*path, ec)) continue;
    *slot = path->string();
  }
}

}  // namespace vtl
