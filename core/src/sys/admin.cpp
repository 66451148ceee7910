/*
 * Runs a program with the user's own rights, then through sudo, and builds the install of helper
 * packages on that. install_components picks a manager, turns the missing component ids into its
 * package names and hands the command to run_as_admin. Where steamos-readonly is found, the
 * install runs between its disable and enable steps. Program lookups share the folder list the
 * caller passes in, and failures come back as text for the user.
 */
#include "sys/admin.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "util/process.hpp"
#include "util/text.hpp"

namespace vtl {
namespace fs = std::filesystem;

namespace {

constexpr const char* kManagers[] = {"pacman", "apt-get", "dnf", "zypper"};

// The program's own stderr is the message when it has one; otherwise the name and exit code stand
// in, as in "pacman: код 1".
std::string run_failure(const ProcessOutcome& r, const std::string& name) {
  if (std::string_view e = trim(r.err); !e.empty()) return utf8_lossy(e);
  return name + ": код " + std::to_string(r.exit_code);
}

}  // namespace

const std::vector<fs::path>& system_program_folders() {
  static const std::vector<fs::path> folders = {"/usr/local/sbin", "/usr/local/bin", "/usr/sbin",
                                                "/usr/bin",        "/sbin",           "/bin"};
  return folders;
}

// The first folder with a match wins. The name must be a bare file name, since joining an absolute
// path would replace the folder.
std::optional<fs::path> find_system_program(std::string_view name, const std::vector<fs::path>& folders) {
  for (const fs::path& dir : folders) {
    const fs::path p = dir / name;
    struct stat st {};
    // stat follows links, so a link to a regular file counts; one execute bit of the three is
    // enough.
    if (::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111)) return p;
  }
  return std::nullopt;
}

Result<std::string> run_as_admin(UiLang lang, const std::string& password, const fs::path& program,
                                 const std::vector<std::string>& args, const std::vector<fs::path>& folders) {
  const std::string name = program.filename().string();
  // A failure of whatever kind leads on to sudo, so the program may run twice and must bear a
  // failed first try.
  const ProcessOutcome plain = run_program(program.string(), args);
  if (plain.succeeded()) return utf8_lossy(plain.out);
  if (password.empty()) return err(tr(lang, "нужен пароль администратора", "the administrator password is needed"));

  const auto sudo = find_system_program("sudo", folders);
  if (!sudo) return err("sudo: " + os_error_text(ENOENT));
  // -S makes sudo read the password from stdin, the empty -p keeps its prompt out of the stderr
  // that run_failure shows, and -- stops the program and its arguments being read as sudo options.
  std::vector<std::string> sudo_args = {"-S", "-p", "", "--", program.string()};
  sudo_args.insert(sudo_args.end(), args.begin(), args.end());
  RunOptions options;
  options.stdin_data = password + "\n";
  ProcessOutcome r = run_program(sudo->string(), sudo_args, options);
  // Wiped before the outcome is looked at, so each return below leaves no password in options.
  wipe_secret(options.stdin_data);
  if (!r.started()) return err("sudo: " + os_error_text(r.start_error));
  if (r.succeeded()) return utf8_lossy(r.out);
  return err(run_failure(r, name));
}

std::vector<std::string> component_packages(std::string_view manager, const std::vector<std::string>& missing) {
  std::vector<std::string> out;
  // Components can share packages: "player" and "parec" under pacman give pipewire, libpulse,
  // alsa-utils, with libpulse once.
  auto add = [&](std::string p) {
    if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(std::move(p));
  };
  for (const std::string& id : missing) {
    if (id == "player") {
      if (manager == "pacman") {
        for (const char* p : {"pipewire", "libpulse", "alsa-utils"}) add(p);
      } else if (manager == "apt-get") {
        for (const char* p : {"pipewire-bin", "pulseaudio-utils", "alsa-utils"}) add(p);
      } else if (manager == "dnf") {
        for (const char* p : {"pipewire-utils", "pulseaudio-utils", "alsa-utils"}) add(p);
      } else {
        for (const char* p : {"pipewire-tools", "pulseaudio-utils", "alsa-utils"}) add(p);
      }
    } else if (id == "parec") {
      add(manager == "pacman" ? "libpulse" : "pulseaudio-utils");
    } else {
      // Other ids are taken as package names as they stand.
      add(id);
    }
  }
  return out;
}

std::vector<std::string> install_arguments(std::string_view manager) {
  if (manager == "pacman") return {"-S", "--needed", "--noconfirm"};
  if (manager == "zypper") return {"--non-interactive", "install"};
  return {"install", "-y"};
}

Result<std::string> install_components(const std::vector<std::string>& missing, const std::string& password,
                                       UiLang lang, const std::vector<fs::path>& folders) {
  std::optional<fs::path> manager;
  for (const char* m : kManagers)
    if ((manager = find_system_program(m, folders))) break;
  if (!manager)
    return err(tr(lang, "не найден пакетный менеджер — поставьте компоненты вручную",
                  "no package manager — install the components by hand"));
  const std::string manager_name = manager->filename().string();
  std::vector<std::string> args = install_arguments(manager_name);
  for (std::string& p : component_packages(manager_name, missing)) args.push_back(std::move(p));

  const auto readonly = find_system_program("steamos-readonly", folders);
  if (!readonly) return run_as_admin(lang, password, *manager, args, folders);

  auto opened = run_as_admin(lang, password, *readonly, {"disable"}, folders);
  if (!opened) return err("read-only root: " + opened.error());
  auto installed = run_as_admin(lang, password, *manager, args, folders);
  // Runs before the install result is checked, so the root is closed again after a failed install
  // too.
  auto closed = run_as_admin(lang, password, *readonly, {"enable"}, folders);
  if (!installed) return installed;
  std::string out = *opened;
  out += closed ? *closed : "read-only root: " + closed.error() + "\n";
  out += *installed;
  return out;
}

}  // namespace vtl
