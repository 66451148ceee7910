#pragma once
// Theme packs: the nine built-in theme sheets, the user's saved sheets in
// the themes folder ("custom:" ids) and the themes of installed addons
// ("addon:" ids).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/result.hpp"

namespace vtl {

struct BuiltinThemePack {
  std::string id;
  std::string name;  // shown on the look page
  std::string css;
};

// The built-in packs in the order the look page shows them.
const std::vector<BuiltinThemePack>& builtin_theme_packs();

// config_dir()/themes
std::filesystem::path themes_dir();

// The sheet of a theme id (exact, case-sensitive): a built-in id,
// "custom:<file stem>" or "addon:<addon id>". Nothing when it resolves to
// nothing, cannot be read, or would read outside its folder.
std::optional<std::string> theme_pack_css(std::string_view id);

// ("custom:<stem>", sheet) for each readable *.css in the themes folder,
// sorted by id.
std::vector<std::pair<std::string, std::string>> list_theme_files();

// Cleans the name into a file stem ("My Theme!" -> "my-theme"), writes
// themes/<stem>.css and returns its path.
Result<std::filesystem::path> save_theme_file(std::string_view name, std::string_view css);

// The file stem save_theme_file uses for a name.
std::string theme_file_stem(std::string_view name);

}  // namespace vtl
