#include "util/safe_path.hpp"

#include <fstream>
#include <iterator>

#include "util/text.hpp"

namespace vtl {

namespace fs = std::filesystem;

std::optional<fs::path> path_inside(const fs::path& folder, std::string_view name) {
  if (name.find('/') != std::string_view::npos || name.find('\0') != std::string_view::npos ||
      name.find("..") != std::string_view::npos)
    return std::nullopt;
  std::error_code ec;
  fs::path root = fs::weakly_canonical(folder, ec);
  if (ec) return std::nullopt;
  fs::path joined = folder / std::string(name);
  fs::path real = fs::weakly_canonical(joined, ec);
  if (ec) return std::nullopt;
  // The resolved file must sit below the resolved folder.
  auto rel = real.lexically_relative(root);
  if (rel.empty() || rel.is_absolute() || *rel.begin() == "..") return std::nullopt;
  return joined;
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

}  // namespace vtl
