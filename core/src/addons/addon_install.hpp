#pragma once
// Putting an addon into the addons folder from the forms addons arrive in:
// a package (ZIP bytes), a folder holding "addon.json", a lone "addon.json"
// and a lone style sheet. Every install builds the new folder aside and
// swaps it in, so a failure leaves an installed version whole. Error texts
// are Russian only; the system's and the archive reader's are passed on.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "addons/addons.hpp"
#include "util/result.hpp"

namespace vtl {

// Archive limits: entries, and declared bytes of the file entries summed.
inline constexpr std::size_t kMaxPackageEntries = 4000;
inline constexpr std::uint64_t kMaxPackageBytes = 64ull * 1024 * 1024;
// Folder copies (links followed) stop past these.
inline constexpr std::size_t kMaxCopiedFiles = 4000;
inline constexpr std::uint64_t kMaxCopiedBytes = 64ull * 1024 * 1024;
// The error past them; the deck shows it through tr with its English pair.
inline constexpr std::string_view kAddonCopyLimitText = "в папке больше 4000 файлов или 64 МБ";
inline constexpr std::string_view kAddonCopyLimitTextEn = "the folder holds over 4000 files or 64 MB";

// A package when the bytes start like a ZIP archive, else UTF-8 text: a
// manifest when it starts with "{" (after white space), a style sheet
// otherwise (named after the hint, or "theme").
Result<InstalledAddon> install_addon_bytes(std::string_view name_hint, std::string_view bytes);
// The folder's "addon.json" and everything beside it.
Result<InstalledAddon> install_addon_folder(const std::filesystem::path& folder);
// The manifest file and the files it names, looked for beside it.
Result<InstalledAddon> install_addon_json(const std::filesystem::path& path);
// A theme-only addon: the sheet as "theme.css", named `name` as given.
Result<InstalledAddon> install_addon_css(const std::filesystem::path& path, std::string_view name);

// Copies the folder's files and sub-folders into `target` (created),
// following links but entering each folder once and never `target` itself;
// copied files keep their permission bits. Stops at the first failure.
Status copy_addon_tree(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace vtl
