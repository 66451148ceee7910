#pragma once
// Installed addons: the manifest and its reader and writer, listing the
// addons folder, looking an addon up by id, the id rule, the theme sheet and
// clock face an addon brings, and the values of its settings.
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "binds/action.hpp"
#include "config/deck_config.hpp"
#include "json/json.hpp"
#include "util/result.hpp"

namespace vtl {

// A home tile an addon declares; its action runs on a tap.
struct AddonTile {
  std::string title;
  std::string subtitle;
  std::string icon;
  std::string accent;  // a style-sheet colour
  Action action;       // kind "none" when absent
  bool operator==(const AddonTile&) const = default;
};
const json::Record<AddonTile>& json_record(json::Tag<AddonTile>);

// An action an addon brings to the computer.
struct AddonAction {
  std::string id;
  std::string label;
  std::string description;
  bool confirm = false;
  Action action;  // kind "none" when absent
  bool operator==(const AddonAction&) const = default;
};

// One setting an addon declares; the settings form knows the kinds "number",
// "choice", "color" and "bool" and shows anything else as text.
struct AddonField {
  std::string key;
  std::string label;
  std::string kind;
  nlohmann::json default_value;  // "default"; null when missing
  std::vector<std::string> options;
  std::optional<double> min;
  std::optional<double> max;
  std::string hint;
  bool operator==(const AddonField&) const = default;
};

struct DeckAddon {
  std::string theme;  // theme sheet, relative to the addon folder
  std::string clock;  // clock face (a ClockCfg object), same rule
  std::vector<AddonTile> tiles;
  std::map<std::string, std::string> sounds;  // cue name to file name
  std::string extra_css;  // appended to the theme sheet
  bool operator==(const DeckAddon&) const = default;
};

struct DaemonAddon {
  std::vector<AddonAction> actions;
  bool operator==(const DaemonAddon&) const = default;
};

// "addon.json". Every key is optional; the writer writes all of them.
struct AddonManifest {
  std::string id;
  std::string name;
  std::string version;
  std::string author;
  std::string description;
  std::string homepage;
  std::string scope;
  DeckAddon deck;
  DaemonAddon daemon;
  std::vector<AddonField> settings;
  bool operator==(const AddonManifest&) const = default;
};

const json::Record<AddonAction>& json_record(json::Tag<AddonAction>);
const json::Record<AddonField>& json_record(json::Tag<AddonField>);
const json::Record<DeckAddon>& json_record(json::Tag<DeckAddon>);
const json::Record<DaemonAddon>& json_record(json::Tag<DaemonAddon>);
const json::Record<AddonManifest>& json_record(json::Tag<AddonManifest>);

struct InstalledAddon {
  std::filesystem::path folder;
  AddonManifest manifest;
};

// config_dir()/addons
std::filesystem::path addons_dir();

// Manifests above this size are left out of the listing.
inline constexpr std::size_t kMaxManifestBytes = 1 << 20;

// Parses the text of an "addon.json"; errors end in " at line {} column {}".
Result<AddonManifest> parse_addon_manifest(std::string_view json);
// Pretty JSON, two-space indent, every key of every record.
std::string addon_manifest_json(const AddonManifest& manifest);

// "addon.json" in the folder: the folder as given and the manifest (id as
// written), or the system's error text, or "addon.json: {}" with the
// reader's message.
Result<InstalledAddon> read_addon_manifest(const std::filesystem::path& folder);
// Creates the folder and its parents and writes "addon.json" over any old
// one; the system's error text on failure.
Status write_addon_manifest(const std::filesystem::path& folder, const AddonManifest& manifest);

// Writes the bytes as a new file of an addon folder, replacing whatever
// file stood under that name; the system's error text on failure.
Status write_addon_file(const std::filesystem::path& path, std::string_view bytes);

// Trimmed, lowercased, every character but ASCII letters, digits, '-', '.'
// and '_' turned into '-', '-', '.' and '_' stripped at both ends. Empty or
// holding ".." is an error.
Result<std::string> sanitize_addon_id(std::string_view text);

// One entry per sub-folder with a readable manifest; a blank id becomes the
// folder name. Sorted by lowercased name, stably. Never fails.
std::vector<InstalledAddon> list_installed_addons();

// The listing kept for about a second, so that a page drawn every frame does
// not read every manifest each time. Reads again at once when the addons
// folder moved (another config home) or after forget_addon_listing().
std::shared_ptr<const std::vector<InstalledAddon>> list_installed_addons_cached(
    std::chrono::steady_clock::time_point now);
// Called after the deck itself installs, removes or changes an addon.
void forget_addon_listing();

// Folders of the addons folder whose names begin with this are work in
// progress of an install (the new folder being built, the old one on its way
// out); the listing never shows them.
inline constexpr std::string_view kAddonSwapPrefix = ".vtl-swap-";

// The first listed addon whose id equals `id` byte for byte.
std::optional<InstalledAddon> find_installed_addon(std::string_view id);

// A file the manifest names (theme, clock face, sound): a path beginning
// with "/" as it stands, else relative to the addon's folder and kept inside
// it; nothing for a blank name, a NUL or a relative path that leaves the folder.
std::optional<std::filesystem::path> addon_file_path(const std::filesystem::path& folder, std::string_view name);

// Theme sheets and clock faces larger than this are not read.
inline constexpr std::size_t kMaxAddonTextBytes = 1 << 20;

// The theme sheet (plus a line feed and extra_css when that is set), or
// nothing when the addon names no theme or the file cannot be read: only a
// regular file within the size cap, opened without blocking.
std::optional<std::string> load_addon_theme_css(const InstalledAddon& addon);

// The addon's clock face: deck.clock read as a ClockCfg (missing keys take
// their defaults), read as the theme sheet is; nothing when blank,
// unreadable or not valid.
std::optional<ClockCfg> load_addon_clock(const InstalledAddon& addon);

using AddonValues = std::map<std::string, std::map<std::string, nlohmann::json>>;
// values[addon id][key], null when either has no entry.
nlohmann::json get_addon_setting(const AddonValues& values, std::string_view addon_id, std::string_view key);
void set_addon_setting(AddonValues& values, std::string_view addon_id, std::string_view key, nlohmann::json value);

// The template variables of an addon's stored settings: each under its key
// and under "settings." + key; null gives "", a string itself, anything else
// its compact JSON text.
std::map<std::string, std::string> addon_template_vars(
    const std::map<std::string, std::map<std::string, nlohmann::json>>& values, std::string_view addon_id);

}  // namespace vtl
