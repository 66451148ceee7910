/*
 * Holds at most one unreadable settings file in a global record guarded by a mutex.
 * keep_broken_config fills it, and set_aside_broken_config clears it once the file is moved or
 * gone.
 */
#include "config/broken_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace vtl {

namespace {
std::mutex g_mutex;
std::optional<BrokenConfig> g_broken;
}  // namespace

fs::path keep_broken_config(const fs::path& path) {
  fs::path aside = path;
  aside += ".broken-" + std::to_string(now_ms());
  std::lock_guard lock(g_mutex);
  g_broken = BrokenConfig{path, aside};
  return aside;
}

Status set_aside_broken_config(const fs::path& target) {
  std::lock_guard lock(g_mutex);
  if (!g_broken) return {};
  std::error_code ec;
  if (!fs::exists(g_broken->path, ec)) {
    g_broken.reset();  // gone already: nothing left to protect
    return {};
  }
  // Compares the files themselves, not the path text, so another spelling of the same path still
  // matches.
  if (!fs::exists(target, ec) || !fs::equivalent(g_broken->path, target, ec)) return {};
  if (std::rename(g_broken->path.c_str(), g_broken->aside.c_str()) != 0)
    return err(std::string("cannot keep the unreadable config: ") + std::strerror(errno));
  // Cleared only after the rename worked; a failed one is tried again at the next save.
  g_broken.reset();
  return {};
}

std::optional<BrokenConfig> pending_broken_config() {
  std::lock_guard lock(g_mutex);
  return g_broken;
}

void forget_broken_config() {
  std::lock_guard lock(g_mutex);
  g_broken.reset();
}

}  // namespace vtl
