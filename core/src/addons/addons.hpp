#pragma once
// Installed addons, as far as themes need them: listing the addons folder,
// looking an addon up by id and loading the theme sheet it brings.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.hpp"

namespace vtl {

struct DeckAddon {
  std::string theme;      // theme sheet, relative to the addon folder
  std::string clock;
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

// Parses the text of an "addon.json".
Result<AddonManifest> parse_addon_manifest(std::string_view json);

// One entry per sub-folder with a readable manifest; a blank id becomes the
// folder name. Sorted by lowercased name, stably. Never fails.
std::vector<InstalledAddon> list_installed_addons();

// The first listed addon whose id equals `id` byte for byte.
std::optional<InstalledAddon> find_installed_addon(std::string_view id);

// The theme sheet (plus a line feed and extra_css when that is set), or
// nothing when the addon names no theme or the file cannot be read. The
// file must lie inside the addon's folder.
std::optional<std::string> load_addon_theme_css(const InstalledAddon& addon);

}  // namespace vtl
