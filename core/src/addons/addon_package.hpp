#pragma once
// What the deck makes into addons: package files (".vtladdon", a ZIP
// archive), the clock face saved as an installed addon, the names such
// addons get, and the swap that puts a new addon folder in place.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "addons/addons.hpp"
#include "config/deck_config.hpp"
#include "util/result.hpp"

namespace vtl {

// sanitize_addon_id(name), or the kind, "-" and 8 random hex digits when the
// name gives no id.
std::string saved_addon_id(std::string_view name, std::string_view kind);

// A ZIP archive of the entries in the given order: deflate at the default
// level, every entry dated 1980-01-01 00:00:00. The bytes go to a temporary
// file beside `path` (0666 before the umask) that is renamed over it once
// whole; a failure removes it and leaves an existing file untouched.
struct PackageEntry {
  std::string name;
  std::string_view bytes;
};
Status write_addon_package(const std::filesystem::path& path, const std::vector<PackageEntry>& entries);
// The archive alone, in memory.
Result<std::string> zip_package_bytes(const std::vector<PackageEntry>& entries);

// Installs addons/<id> as one step: `fill` writes the new folder into a
// staging folder inside the addons folder that the listing skips; then the
// old addons/<id>, if any, is moved aside, the staging folder renamed in, and
// the old one deleted. Any failure leaves the old addon as it was. Gives the
// installed folder, or the error text of the step that failed.
Result<std::filesystem::path> install_addon_folder(std::string_view id,
                                                   const std::function<Status(const std::filesystem::path&)>& fill);

// Installs the clock face as the addon saved_addon_id(name, "clock")
// ("clock.json" and its manifest), replacing an addon of that id wholly, and
// reads it back. The home listing is told to read again.
Result<InstalledAddon> save_clock_as_addon(std::string_view name, const ClockCfg& clock);

// The style sheet as an addon (id saved_addon_id(name, "theme")) replacing
// one of that id wholly; read back.
Result<InstalledAddon> save_theme_as_addon(std::string_view name, std::string_view css);

}  // namespace vtl
