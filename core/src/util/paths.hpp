#pragma once
// Where the application keeps its files, and the private atomic write used
// for anything holding secrets (the settings file carries tokens).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "util/result.hpp"

namespace vtl {

namespace fs = std::filesystem;

// $HOME when set and not empty, else the password database entry.
std::optional<fs::path> home_dir();

fs::path config_dir();  // <config home>/vantilane
fs::path data_dir();    // <data home>/vantilane
fs::path cache_dir();   // <cache home>/vantilane
fs::path export_dir();  // downloads, else XDG_DESKTOP_DIR, else data_dir()/exports

// The folder a user-dirs.dirs text gives for XDG_<name>_DIR: "$HOME/sub"
// or an absolute path, the last such line winning; anything else is skipped.
std::optional<fs::path> parse_user_dir(std::string_view text, std::string_view name, const fs::path& home);

// The settings' own folder: created with its parents, then 0700; both best
// effort (a failure shows in the write that follows).
void make_private_dir(const fs::path& dir);

// Writes `bytes` to a temporary file next to `target` (mode 0600 from the
// start, parent folder 0700), fsyncs it and renames it over `target`.
// With `restrict_existing_parent` false an existing parent keeps its mode
// (a file named by the user may sit in any folder); one created here is 0700.
Status write_file_private(const fs::path& target, std::string_view bytes, bool restrict_existing_parent = true);

// Milliseconds since the Unix epoch; 0 before it.
std::uint64_t now_ms();

}  // namespace vtl
