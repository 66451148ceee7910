#pragma once
// The decisions of the addons page, free of the toolkit: the store list and
// its link form, the package grid, what a card shows, the shown and stored
// forms of addon settings, imports, the example addon, the saved theme, the
// package export and the removal of an addon folder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "addons/addons.hpp"
#include "addons/store_catalog.hpp"
#include "app/clock.hpp"
#include "config/deck_config.hpp"
#include "i18n/tr.hpp"
#include "util/result.hpp"

namespace vtl {

// ---- store section ----

// The page refreshes the stores when none was refreshed yet or the last
// refresh started more than this long ago (exactly this long is not due).
inline constexpr double kStoreRefreshSecs = 600.0;
bool store_refresh_due(const std::optional<Instant>& refreshed_at, bool have_stores, Instant now);

// The link names a package file (".vtladdon", ".zip", ".json", ".css",
// exact case) rather than a store.
bool link_names_package(std::string_view typed);

struct LinkTap {
  enum class Kind : std::uint8_t { NeedsWebLink, InstallFile, AlreadyAdded, AddStore } kind;
  std::string text;  // the package url, or the store key
};
LinkTap decide_link_tap(std::string_view typed, const std::vector<std::string>& repos);

// Drops the store (every stored address equal to it once trailing "/" are
// cut) and the packages whose url is that address or lies below it.
void remove_store(std::vector<std::string>& repos, std::vector<CatalogEntry>& entries, std::string_view marked);

// 3 columns from 900 px of width, else 2; cards at least 160 px wide.
int package_grid_columns(float width);
float package_card_width(float width, int columns);

// The texts that are not blank after trimming, untrimmed, joined by " · ".
std::string join_nonblank(const std::vector<std::string_view>& parts);

// The ids of the listed addons, so that each package card asks a set
// instead of listing the folder again.
std::set<std::string> installed_ids(const std::vector<InstalledAddon>& addons);

// ---- an addon card ----

// The addon's id is among the enabled ones (exact match).
bool addon_enabled(const AddonsCfg& addons, std::string_view id);

// "theme", "clock", "{n} tiles", "{n} sounds", as the manifest declares them.
std::vector<std::string> addon_chips(const AddonManifest& manifest);
std::string_view action_label(const AddonAction& action);

// "addon:{addon}:{action}", or the offending id when either holds ":" or a
// control character (the computer could not tell the parts apart).
Result<std::string> addon_action_command(std::string_view addon_id, std::string_view action_id);

// ---- settings form ----

// The value a row shows: the stored one, or the field's default when null.
nlohmann::json shown_setting(const AddonField& field, const nlohmann::json& stored);
double shown_number(const nlohmann::json& value);
// A finite number as a JSON float, anything else null.
nlohmann::json stored_number(double value);
struct NumberRange {
  bool bounded = false;
  double min = 0, max = 0;
};
// Bounded only when min is given; a missing max is the largest finite number.
NumberRange number_range(const AddonField& field);
// Choice and text kinds: the string, else "".
std::string shown_text(const nlohmann::json& value);
bool shown_bool(const nlohmann::json& value);
inline constexpr std::string_view kDefaultSettingColour = "#3fd2ff";
std::string shown_colour_text(const nlohmann::json& value);

// ---- import section ----

// Files imported by hand are read whole on the UI thread: only regular
// files up to this size.
inline constexpr std::uint64_t kMaxImportBytes = 32ull * 1024 * 1024;

enum class ImportKind : std::uint8_t { Missing, Folder, Css, Package, Json, Unsupported };
// By what is at the path, then the extension in ASCII lower case.
ImportKind import_kind(const std::filesystem::path& path);

// The whole regular file, opened without blocking; a pipe, a device or an
// oversized file gives "{path}: {reason}".
Result<std::string> read_import_file(const std::filesystem::path& path, UiLang lang);

// The typed path ("~/" below the home folder) installed by its kind.
Result<InstalledAddon> import_addon(std::string_view typed, const std::optional<std::filesystem::path>& home,
                                    UiLang lang);

AddonManifest example_addon_manifest();
// Writes addons/example/addon.json; gives its path.
Result<std::filesystem::path> create_example_addon();

// ---- export and removal ----

// Past this many files besides "addon.json" an export stops.
inline constexpr std::size_t kMaxExportFiles = 512;
// Folder links deeper than this are not followed.
inline constexpr int kMaxExportDepth = 32;

// "{id}-{version}.vtladdon", "addon" for an id that cannot be made safe and
// "1.0.0" for a blank version.
std::string export_file_name(const AddonManifest& manifest);
// The package of the addon's folder at `target`: addon.json first, then the
// folder's files (links followed, each folder entered once).
Status export_addon_package(const InstalledAddon& addon, const std::filesystem::path& target, UiLang lang);

// Deletes the listed addon's own folder, which must sit directly in the
// addons folder; a link there is removed as a link.
Status remove_addon_folder_of(const InstalledAddon& addon);
// Every enabled entry equal to the id and the id's values.
void drop_addon_settings(AddonsCfg& addons, std::string_view id);

}  // namespace vtl
