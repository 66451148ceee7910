/*
 * Takes the results of the store jobs into the app's state. Each overload first clears the mark
 * its starter set, so the next job can start; an install also enables and seeds the addon, saves
 * and reports by toast.
 */
#include "addons/addon_store.hpp"
#include "addons/addons.hpp"
#include "app/config_save.hpp"
#include "app/deck_app.hpp"
#include "app/toast.hpp"
#include "i18n/tr.hpp"
#include "util/text.hpp"

namespace vtl {

void apply_addons_msg(DeckApp& app, JobMsg::AddonStore& m, Instant /*now*/) {
  app.addons.store_busy = false;
  app.addons.store_entries = std::move(m.entries);
  app.addons.store_errors = std::move(m.errors);
}

void apply_addons_msg(DeckApp& app, JobMsg::AddonInstalled& m, Instant now) {
  // Cleared before the failure return, so that a failed install can be tried again.
  app.addons.installing_addon.reset();
  if (!m.result)
    return show_toast_text(app, std::string(tr(app.lang, "аддон", "addon")) + ": " + m.result.error(),
                           ToastKind::Error, now);
  const auto& done = m.result.value();
  const AddonManifest& manifest = done.addon.manifest;
  forget_addon_listing();  // the home page shows the new tiles at once
  set_in_string_list(app.config.addons.enabled, manifest.id, true);
  seed_addon_setting_defaults(app.config, done.addon);
  // One save after both changes covers the enabling and the seeded defaults.
  sync_and_save_config(app, now);
  const std::string head = std::string(tr(app.lang, "аддон установлен:", "addon installed:")) + " " + manifest.name;
  // A note means the deck has the addon but the computer refused it.
  if (done.computer_note.empty()) return show_toast_text(app, head, ToastKind::Info, now);
  show_toast_text(app, head + "; " + tr(app.lang, "компьютер", "computer") + ": " + done.computer_note,
                  ToastKind::Error, now);
}

}  // namespace vtl
