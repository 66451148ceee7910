// The addons page's taps applied after the page was drawn.
#include <imgui.h>

#include <filesystem>

#include "addons/addon_package.hpp"
#include "addons/addon_store.hpp"
#include "addons/addons_page.hpp"
#include "addons/addons_page_model.hpp"
#include "app/config_save.hpp"
#include "app/deck_app.hpp"
#include "app/toast.hpp"
#include "binds/run_action.hpp"
#include "clock/clock_export.hpp"
#include "pages/look_model.hpp"
#include "theme/palette.hpp"
#include "theme/style.hpp"
#include "theme/widgets.hpp"
#include "util/paths.hpp"
#include "util/text.hpp"

namespace vtl {
namespace {

namespace fs = std::filesystem;

// Only the first "{}" is replaced, and a text without one comes back unchanged. The inserted value
// is not searched again, so an id that itself holds "{}" shows up as it is.
std::string fill_one(std::string text, std::string_view value) {
  if (const auto at = text.find("{}"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

void addon_error(DeckApp& app, std::string_view error, Instant now) {
  show_toast_text(app, std::string(tr(app.lang, "аддон", "addon")) + ": " + std::string(error), ToastKind::Error,
                  now);
}

// Switching off takes the id out of the enabled list but erases no stored values, so they are
// still there when the addon is switched on again. Only drop_addon_settings, after a removal,
// throws them away.
void switch_addon(DeckApp& app, const InstalledAddon& addon, bool on, Instant now) {
  set_in_string_list(app.config.addons.enabled, addon.manifest.id, on);
  if (on) seed_addon_setting_defaults(app.config, addon);
  forget_addon_listing();  // the home page shows or drops the tiles at once
  sync_and_save_config(app, now);
}

// The loaded clock replaces the whole clock configuration, not single fields of it. When the addon
// yields no clock, nothing is changed, saved or shown.
void apply_addon_clock(DeckApp& app, const InstalledAddon& addon, Instant now) {
  auto clock = load_addon_clock(addon);
  if (!clock) return;
  app.config.clock = std::move(*clock);
  sync_and_save_config(app, now);
  show_toast(app, tr(app.lang, "часы применены", "clock applied"), ToastKind::Info, now);
}

// decide_link_tap judges the typed text and this function carries the verdict out. The input is
// cleared only for a link that was taken up; a refused or already known one stays in the field so
// that it can be edited.
void submit_link(DeckApp& app, Instant now) {
  AddonStoreState& s = app.addons;
  LinkTap tap = decide_link_tap(s.store_link_input, app.config.addons.repos);
  switch (tap.kind) {
    case LinkTap::Kind::NeedsWebLink:
      return show_toast(app, tr(app.lang, "нужна ссылка http:// или https://", "a http:// or https:// link is required"),
                        ToastKind::Error, now);
    case LinkTap::Kind::InstallFile: {
      CatalogEntry entry;
      entry.url = std::move(tap.text);
      s.store_link_input.clear();
      return install_from_store(app, std::move(entry), now);
    }
    case LinkTap::Kind::AlreadyAdded:
      return show_toast(app, tr(app.lang, "магазин уже добавлен", "store already added"), ToastKind::Info, now);
    case LinkTap::Kind::AddStore:
      // The text is the store key with its trailing slashes cut, the form in which decide_link_tap
      // looks for duplicates. Storing the raw input would let the same store be added twice.
      app.config.addons.repos.push_back(std::move(tap.text));
      sync_and_save_config(app, now);
      s.store_link_input.clear();
      // The recorded time belongs to a refresh that did not know this store, so it is dropped
      // before the new one starts.
      s.store_refreshed_at.reset();
      return refresh_addon_store(app, now);
  }
}

// A failed import returns before anything is changed, so the configuration and the typed path both
// stay as they were. On success the addon is switched on at once, with its setting defaults seeded
// just as switch_addon does.
void import_typed_path(DeckApp& app, Instant now) {
  auto installed = import_addon(app.addons.import_path_input, home_dir(), app.lang);
  if (!installed) return addon_error(app, installed.error(), now);
  set_in_string_list(app.config.addons.enabled, installed->manifest.id, true);
  seed_addon_setting_defaults(app.config, *installed);
  forget_addon_listing();
  sync_and_save_config(app, now);
  app.addons.import_path_input.clear();
  show_toast_text(app, std::string(tr(app.lang, "аддон установлен:", "addon installed:")) + " " +
                           installed->manifest.name, ToastKind::Info, now);
}

// The example is only written to disk. Its id is not put into the enabled list, so it still has to
// be switched on from its card.
void write_example(DeckApp& app, Instant now) {
  auto path = create_example_addon();
  if (!path) return show_toast(app, path.error(), ToastKind::Error, now);
  show_toast_text(app, std::string(tr(app.lang, "пример:", "example:")) + " " + path->string(), ToastKind::Info, now);
}

void save_theme(DeckApp& app, Instant now) {
  const std::string name = app.config.device_name + "-" + hh_mm_ss(local_now(app));
  auto saved = save_theme_as_addon(name, app.config.style.css);
  if (!saved) return show_toast(app, saved.error(), ToastKind::Error, now);
  set_in_string_list(app.config.addons.enabled, saved->manifest.id, true);
  // The addon folder exists by now, but success is announced only once the configuration that
  // enables it was saved too.
  if (sync_and_save_config(app, now))
    show_toast(app, tr(app.lang, "тема сохранена как аддон", "theme saved as an addon"), ToastKind::Info, now);
}

// One card may report several taps in a frame, and the order settles how they combine. Removal
// comes last: an export tapped along with it still finds the folder, and a switch turned on in the
// same frame is undone when the settings are dropped.
void apply_card(DeckApp& app, const InstalledAddon& addon, const AddonCardTaps& t, Instant now) {
  if (t.apply_theme) apply_addon_theme(app, addon, now);
  if (t.apply_clock) apply_addon_clock(app, addon, now);
  if (t.action) run_addon_action(app, addon, *t.action, now);
  if (t.switched) switch_addon(app, addon, t.on, now);
  if (t.export_package) export_addon_folder(app, addon.manifest.id, now);
  if (t.remove) remove_addon_folder(app, addon, now);
}

}  // namespace

// The addon is looked up afresh by id instead of being taken from the frame's listing, so one that
// has vanished since gives an error toast and no package.
void export_addon_folder(DeckApp& app, std::string_view id, Instant now) {
  auto addon = find_installed_addon(id);
  if (!addon) return show_toast(app, fill_one("аддон {} не найден", id), ToastKind::Error, now);
  auto target = export_into_folder(export_dir(), export_file_name(addon->manifest), app.lang);
  if (!target) return show_toast(app, target.error(), ToastKind::Error, now);
  std::error_code ec;
  // A bare file name has no parent path, and create_directories would report an error for an empty
  // one, hence the test.
  if (target->has_parent_path()) fs::create_directories(target->parent_path(), ec);
  if (ec) return show_toast(app, ec.message(), ToastKind::Error, now);
  if (Status s = export_addon_package(*addon, *target, app.lang); !s)
    return show_toast(app, s.error(), ToastKind::Error, now);
  show_toast_text(app, std::string(tr(app.lang, "экспортировано:", "exported:")) + " " + target->string(),
                  ToastKind::Info, now);
}

void remove_addon_folder(DeckApp& app, const InstalledAddon& addon, Instant now) {
  // The listed folder itself, whatever its name; a failure keeps the
  // addon's flag and values, so nothing claims a removal that did not happen.
  if (Status s = remove_addon_folder_of(addon); !s) return show_toast(app, s.error(), ToastKind::Error, now);
  // Reached only when the folder is gone. An id left in the enabled list would switch on a later
  // addon that reuses it.
  drop_addon_settings(app.config.addons, addon.manifest.id);
  sync_and_save_config(app, now);
  show_toast(app, tr(app.lang, "аддон удалён", "addon removed"), ToastKind::Info, now);
}

void apply_addon_theme(DeckApp& app, const InstalledAddon& addon, Instant now) {
  // The order matters: the choice is written into the style configuration first, install_theme
  // then works from that, and apply_theme comes last.
  select_theme_pack(app.config.style, "addon:" + addon.manifest.id, app.look.css_edit_text);
  install_theme(app.config.style);
  // Without an ImGui context, as in a test that calls this directly, the restyling is skipped
  // while the choice is still installed and saved.
  if (ImGuiContext* ctx = ImGui::GetCurrentContext()) apply_theme(ctx, app.dark);
  sync_and_save_config(app, now);
  request_repaint();
  show_toast(app, tr(app.lang, "тема применена", "theme applied"), ToastKind::Info, now);
}

void run_addon_action(DeckApp& app, const InstalledAddon& addon, std::size_t action, Instant now) {
  const auto& actions = addon.manifest.daemon.actions;
  // The index was taken from the drawn card, so one past the end of this manifest's list is
  // dropped without a toast.
  if (action >= actions.size()) return;
  auto command = addon_action_command(addon.manifest.id, actions[action].id);
  if (!command)
    return show_toast_text(app, fill_one(tr(app.lang, "недопустимое имя действия: {}", "invalid action name: {}"),
                                         command.error()),
                           ToastKind::Error, now);
  // Only the name is passed on, "addon:example:notify" for the example addon, not the action body
  // from the manifest.
  run_action(app, Action::Remote{std::nullopt, std::move(*command)}, now);
}

// Page-wide taps run first, then setting changes, then cards. Saving the theme or clock therefore
// captures what was active before a card in the same frame applies another, an action runs after
// the settings changed beside it, and a removal also drops values written just before.
void apply_addons_page_taps(DeckApp& app, const std::vector<InstalledAddon>& listed, const AddonsPageTaps& taps,
                            Instant now) {
  if (taps.import) import_typed_path(app, now);
  if (taps.example) write_example(app, now);
  if (taps.save_theme) save_theme(app, now);
  if (taps.save_clock) save_clock_named(app, "clock-" + hh_mm_ss(local_now(app)), app.config.clock, now);
  if (taps.refresh) refresh_addon_store(app, now);
  if (taps.link) submit_link(app, now);
  if (taps.remove_store) {
    remove_store(app.config.addons.repos, app.addons.store_entries, *taps.remove_store);
    sync_and_save_config(app, now);
    // With no refresh time, store_refresh_due answers yes as long as a store is left, so the
    // remaining stores are fetched again.
    app.addons.store_refreshed_at.reset();
  }
  if (taps.install) install_from_store(app, *taps.install, now);
  for (const AddonSettingChange& c : taps.settings) {
    set_addon_setting(app.config.addons.values, c.addon_id, c.key, c.value);
    sync_and_save_config(app, now);
  }
  // Card indexes refer to the listing the frame drew. A fresh listing could be in another order
  // and send a tap to the wrong addon.
  for (const AddonCardTaps& t : taps.cards)
    if (t.index < listed.size()) apply_card(app, listed[t.index], t, now);
}

}  // namespace vtl
