#pragma once
// Administrator runs for the helper components: a program is run as the user
// first and through sudo only when that fails. sudo, the package managers and
// steamos-readonly are taken only from the system's own folders and run by
// absolute path, so nothing earlier in PATH can stand in for them. The
// password travels only on sudo's standard input.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/tr.hpp"
#include "util/result.hpp"

namespace vtl {

// /usr/local/sbin, /usr/local/bin, /usr/sbin, /usr/bin, /sbin, /bin.
const std::vector<std::filesystem::path>& system_program_folders();
std::optional<std::filesystem::path> find_system_program(
    std::string_view name, const std::vector<std::filesystem::path>& folders = system_program_folders());

// Blocking. `program` is an absolute path; its file name is used in texts.
Result<std::string> run_as_admin(UiLang lang, const std::string& password, const std::filesystem::path& program,
                                 const std::vector<std::string>& args,
                                 const std::vector<std::filesystem::path>& folders = system_program_folders());

// The packages of the missing components for one package manager ("pacman",
// "apt-get", "dnf", "zypper"), in component order, each once.
std::vector<std::string> component_packages(std::string_view manager, const std::vector<std::string>& missing);
// The manager's install arguments, placed before the packages.
std::vector<std::string> install_arguments(std::string_view manager);

// The body of the install job: the first package manager found installs the
// packages, with SteamOS's read-only root opened for it and closed again.
Result<std::string> install_components(const std::vector<std::string>& missing, const std::string& password, UiLang lang,
                                       const std::vector<std::filesystem::path>& folders = system_program_folders());

}  // namespace vtl
