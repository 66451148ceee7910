#pragma once
// Per-test temporary home: HOME and the XDG folders point into a fresh
// directory that is removed afterwards; the previous environment returns.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vtl::test {

namespace fs = std::filesystem;

// Sets (or with nullopt unsets) an environment variable for a scope, also
// for the programs the code under test starts.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& sub) const { return path_ / sub; }

 private:
  fs::path path_;
};

// HOME=<tmp>/home, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME below it,
// XDG_DESKTOP_DIR unset.
class TempHome {
 public:
  TempHome();
  ~TempHome();
  const fs::path& root() const { return dir_.path(); }
  fs::path home() const { return dir_ / "home"; }
  fs::path config_home() const { return home() / ".config"; }
  fs::path data_home() const { return home() / ".local/share"; }
  fs::path cache_home() const { return home() / ".cache"; }

 private:
  TempDir dir_;
  std::map<std::string, std::optional<std::string>> saved_;
};

// Takes from the calling thread, for a scope, the capabilities with which
// root reads and writes past file permissions, so that a permission fault
// happens as root too. Other threads keep theirs; an ordinary user holds
// none of them and sees no change.
class WithoutFileOverride {
 public:
  WithoutFileOverride();
  ~WithoutFileOverride();
  WithoutFileOverride(const WithoutFileOverride&) = delete;
  WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
  std::uint32_t saved_effective_[2] = {};
};

// Runs `body` in a child process that sees a fresh tmpfs of `bytes` at
// `dir` (created when missing) in a mount namespace of its own; as an
// ordinary user the child enters a user namespace first. Returns what body
// returned, "" meaning all went well, or why the child could not set up.
// A report that begins with this means the machine cannot give the child
// mounts of its own; the test skips with the rest as its reason.
inline constexpr std::string_view kNoPrivateMounts = "no private mounts: ";
std::string on_private_tmpfs(const fs::path& dir, std::size_t bytes, const std::function<std::string()>& body);

// Runs `body` in a child process as the unprivileged user "nobody", with
// `folders` (and everything in them) handed over to that user first; an
// ordinary user runs it as itself. Returns what body returned, "" meaning
// all went well; a report beginning with kNoUnprivilegedUser means the
// child could not drop root (the test then checks what it can as root).
inline constexpr std::string_view kNoUnprivilegedUser = "cannot become an unprivileged user: ";
inline constexpr unsigned kNobody = 65534;
std::string as_unprivileged_user(const std::vector<fs::path>& folders, const std::function<std::string()>& body);

std::string read_file(const fs::path& path);

// Standard output and error of the process while `body` runs (kept in a
// file under the home's root).
std::string captured_output(const TempHome& home, const std::function<void()>& body);
void write_file(const fs::path& path, const std::string& text);

}  // namespace vtl::test
