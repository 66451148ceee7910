#pragma once
// Installed addons, as far as themes and home tiles need them: listing the
// addons folder, looking an addon up by id, loading the theme sheet it
// brings, its home tiles and the template variables of its settings.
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

struct DeckAddon {
  std::string theme;      // theme sheet, relative to the addon folder
  std::string clock;
  std::vector<AddonTile> tiles;
  std::string extra_css;  // appended to the theme sheet
};

struct AddonManifest {
  std::string id;
  std::string name;
  std::string version;
  std::string author;
  std::string description;
  std::string homepage;
  std::string scope;
  DeckAddon deck;
};

struct InstalledAddon {
  std::filesystem::path folder;
  AddonManifest manifest;
};

// config_dir()/addons
std::filesystem::path addons_dir();

// Manifests above this size are left out of the listing.
inline constexpr std::size_t kMaxManifestBytes = 1 << 20;

// Parses the text of an "addon.json".
Result<AddonManifest> parse_addon_manifest(std::string_view json);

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

// The first listed addon whose id equals `id` byte for byte.
std::optional<InstalledAddon> find_installed_addon(std::string_view id);

// The theme sheet (plus a line feed and extra_css when that is set), or
// nothing when the addon names no theme or the file cannot be read. The
// file must lie inside the addon's folder.
std::optional<std::string> load_addon_theme_css(const InstalledAddon& addon);

// The template variables of an addon's stored settings: each under its key
// and under "settings." + key; null gives "", a string itself, anything else
// its compact JSON text.
std::map<std::string, std::string> addon_template_vars(
    const std::map<std::string, std::map<std::string, nlohmann::json>>& values, std::string_view addon_id);

}  // namespace vtl
