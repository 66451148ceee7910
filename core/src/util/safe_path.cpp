/*
 * Turns names into paths held to a folder, and reads text files whole or not at all. The two path
 * functions first refuse a name by its spelling, then share one check that resolves links and
 * compares the result with the folder. The readers do no folder check themselves, so a name from
 * outside goes through a path function first.
 */
#include "util/safe_path.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "util/text.hpp"

namespace vtl {

namespace fs = std::filesystem;

namespace {

// folder/name when, with links resolved, it stays below the folder.
std::optional<fs::path> resolved_inside(const fs::path& folder, std::string_view name) {
  std::error_code ec;
  // The weak form accepts missing trailing parts, so a file that does not exist yet can still
  // pass.
  fs::path root = fs::weakly_canonical(folder, ec);
  if (ec) return std::nullopt;
  fs::path joined = folder / std::string(name);
  fs::path real = fs::weakly_canonical(joined, ec);
  if (ec) return std::nullopt;
  // The resolved file must sit below the resolved folder.
  auto rel = real.lexically_relative(root);
  // With root /a/b, a link to /a/bc gives "../bc" and is refused, though a plain text prefix test
  // would accept it.
  if (rel.empty() || rel.is_absolute() || *rel.begin() == "..") return std::nullopt;
  return joined;
}

}  // namespace

std::optional<fs::path> path_inside(const fs::path& folder, std::string_view name) {
  if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos ||
      name.find("..") != std::string_view::npos)
    return std::nullopt;
  return resolved_inside(folder, name);
}

std::optional<fs::path> path_below(const fs::path& folder, std::string_view rel) {
  if (rel.empty() || rel.front() == '/' || rel.find('\0') != std::string_view::npos) return std::nullopt;
  // Whole parts are compared, so "a..b.css" passes here while path_inside refuses it.
  for (const auto& part : fs::path(std::string(rel)))
    if (part == "..") return std::nullopt;
  return resolved_inside(folder, rel);
}


std::optional<std::string> read_utf8_file(const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || !is_valid_utf8(text)) return std::nullopt;
  return text;
}

std::optional<std::string> read_small_utf8_file(const fs::path& path, std::size_t max_bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  // Asking the open descriptor, not the path, ties the answer to the very file read below.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) > max_bytes)
    return std::nullopt;
  // The size is checked again while reading: the file may grow meanwhile.
  std::string text;
  char buf[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    if (text.size() + static_cast<std::size_t>(n) > max_bytes) return std::nullopt;
    text.append(buf, static_cast<std::size_t>(n));
  }
  if (!is_valid_utf8(text)) return std::nullopt;
  return text;
}

}  // namespace vtl
