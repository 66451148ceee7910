#include "addons/addon_store.hpp"

#include "app/deck_app.hpp"
#include "i18n/tr.hpp"
#include "util/text.hpp"

namespace vtl {

void apply_addons_msg(DeckApp& app, JobMsg::AddonStore& m, Instant /*now*/) {
  app.addons.store_in_flight = false;
  app.addons.store = std::move(m.entries);
  app.addons.store_errors = std::move(m.errors);
}

void apply_addons_msg(DeckApp& app, JobMsg::AddonInstalled& m, Instant now) {
  app.addons.installing_addon.reset();
  if (!m.result)
    return show_toast_text(app, std::string(tr(app.lang, "аддон", "addon")) + ": " + m.result.error(),
                           ToastKind::Error, now);
  const auto& done = m.result.value();
  set_in_string_list(app.config.addons.enabled, done.id, true);
  sync_and_save_config(app, now);
  const std::string head =
      std::string(tr(app.lang, "аддон установлен:", "addon installed:")) + " " + done.name;
  if (done.computer_error.empty()) return show_toast_text(app, head, ToastKind::Info, now);
  show_toast_text(app, head + "; " + tr(app.lang, "компьютер", "computer") + ": " + done.computer_error,
                  ToastKind::Error, now);
}

}  // namespace vtl
