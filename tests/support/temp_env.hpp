#pragma once
// Per-test temporary home: HOME and the XDG folders point into a fresh
// directory that is removed afterwards; the previous environment returns.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace vtl::test {

namespace fs = std::filesystem;

// Sets (or with nullopt unsets) an environment variable for a scope.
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

std::string read_file(const fs::path& path);
void write_file(const fs::path& path, const std::string& text);

}  // namespace vtl::test
