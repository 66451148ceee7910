#pragma once
// Finding, starting and running local programs.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "util/result.hpp"

namespace vtl {

// First PATH entry holding a regular file of that name (execute bit ignored).
std::optional<std::filesystem::path> find_in_path(const std::string& name);
bool has_command(const std::string& name);
// Like find_in_path, but the file must be executable by us.
std::optional<std::filesystem::path> find_executable(const std::string& name);

// Starts a program with null standard streams and does not wait for it.
// The child is detached so that it never lingers as a zombie.
Status spawn_detached(const std::string& program, const std::vector<std::string>& args = {});

// "xdg-open <target>", started without waiting. Texts beginning with "-"
// are refused: xdg-open would read them as options.
Status open_with_system(const std::string& target);

struct RunOptions {
  std::string stdin_data;                                   // written, then closed
  std::optional<std::chrono::milliseconds> timeout;         // killed after this
};

// Runs a program to completion and returns its trimmed standard output, or
// the trimmed standard error / "{program}: код {status}" on failure.
Result<std::string> run_capture(const std::string& program, const std::vector<std::string>& args,
                                const RunOptions& options = {});

// Steam Deck hardware, from DMI names under `sys_root` (normally "/").
bool is_steam_deck(const std::filesystem::path& sys_root = "/");

}  // namespace vtl
