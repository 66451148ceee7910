#include "util/paths.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace vtl {
namespace {

constexpr const char* kProduct = "vantilane";

std::string os_error(int e) { return std::system_category().message(e); }

std::optional<std::string> env_nonempty(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  return std::string(v);
}

// An XDG base variable counts only when it is absolute; relative values are
// ignored, as the base directory rules say.
std::optional<fs::path> xdg_base(const char* var, const char* home_sub) {
  if (auto v = env_nonempty(var); v && (*v)[0] == '/') return fs::path(*v);
  if (auto home = home_dir()) return *home / home_sub;
  return std::nullopt;
}

fs::path product_dir(const char* var, const char* home_sub) {
  auto base = xdg_base(var, home_sub);
  return (base ? *base : fs::path(".")) / kProduct;
}

}  // namespace

std::optional<fs::path> parse_user_dir(std::string_view text, std::string_view name, const fs::path& home) {
  const std::string key = "XDG_" + std::string(name) + "_DIR";
  std::optional<fs::path> found;
  while (!text.empty()) {
    std::size_t eol = text.find('\n');
    std::string_view line = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] == '#') continue;
    if (line.compare(i, key.size(), key) != 0) continue;
    i += key.size();
    i = line.find_first_not_of(" \t", i);
    if (i == std::string::npos || line[i] != '=') continue;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line[i] != '"') continue;
    std::string value;
    bool closed = false;
    for (++i; i < line.size(); ++i) {
      char c = line[i];
      if (c == '\\' && i + 1 < line.size()) {
        value += line[++i];
      } else if (c == '"') {
        closed = true;
        break;
      } else {
        value += c;
      }
    }
    if (!closed) continue;
    if (value.rfind("$HOME", 0) == 0) {
      std::string rest = value.substr(5);
      if (!rest.empty() && rest[0] != '/') continue;
      found = rest.empty() || rest == "/" ? home : home / rest.substr(1);
    } else if (!value.empty() && value[0] == '/') {
      found = fs::path(value);
    }
    // Later lines override earlier ones, as in the reference reader.
  }
  return found;
}

std::optional<fs::path> home_dir() {
  if (auto h = env_nonempty("HOME")) return fs::path(*h);
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buf(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
  passwd pw{};
  passwd* out = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &out) == 0 && out && out->pw_dir &&
      *out->pw_dir)
    return fs::path(out->pw_dir);
  return std::nullopt;
}

fs::path config_dir() { return product_dir("XDG_CONFIG_HOME", ".config"); }

fs::path data_dir() { return product_dir("XDG_DATA_HOME", ".local/share"); }

fs::path cache_dir() { return product_dir("XDG_CACHE_HOME", ".cache"); }

fs::path export_dir() {
  if (auto home = home_dir()) {
    auto base = xdg_base("XDG_CONFIG_HOME", ".config");
    if (base) {
      std::ifstream in(*base / "user-dirs.dirs", std::ios::binary);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (auto dl = parse_user_dir(text, "DOWNLOAD", *home)) return *dl;
    }
  }
  if (auto desk = env_nonempty("XDG_DESKTOP_DIR")) {
    std::error_code ec;
    if (fs::is_directory(*desk, ec)) return fs::path(*desk);
  }
  return data_dir() / "exports";
}

void make_private_dir(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!ec) ::chmod(dir.c_str(), 0700);
}

Status write_file_private(const fs::path& target, std::string_view bytes, bool restrict_existing_parent) {
  const fs::path parent = target.parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    bool created = fs::create_directories(parent, ec);
    if (ec) return err(ec.message());
    // Best effort: the folder may belong to someone else.
    if (created || restrict_existing_parent) ::chmod(parent.c_str(), 0700);
  }

  fs::path tmp = target;
  tmp.replace_extension("tmp." + std::to_string(::getpid()));

  // Created 0600 from the start so the secrets inside are never readable
  // by others, not even for a moment. Only ever a new regular file: a link
  // planted at the name (where the folder is writable by others) would
  // otherwise get the file it points at overwritten. What is there already
  // is a leftover of an earlier write; its name goes, never what it names.
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(tmp.c_str(), flags, 0600);
  if (fd < 0 && errno == EEXIST && ::unlink(tmp.c_str()) == 0) fd = ::open(tmp.c_str(), flags, 0600);
  if (fd < 0) return err(os_error(errno));
  // On any failure the half-written copy goes too: on a full disk it
  // would hold the space the next attempt needs.
  auto give_up = [&](std::string message, bool open) {
    if (open) ::close(fd);
    ::unlink(tmp.c_str());
    return err(std::move(message));
  };
  int rc;
  do rc = ::fchmod(fd, 0600);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) return give_up(os_error(errno), true);

  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return give_up(os_error(errno), true);
    if (n == 0) return give_up("failed to write whole buffer", true);
    p += n;
    left -= static_cast<size_t>(n);
  }
  do rc = ::fsync(fd);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) return give_up(os_error(errno), true);
  ::close(fd);
  if (::rename(tmp.c_str(), target.c_str()) != 0) return give_up(os_error(errno), false);
  return {};
}

std::uint64_t now_ms() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace vtl
