#pragma once
// Reading files whose names come from outside (settings, manifests, theme
// ids) without ever leaving the folder they belong to.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vtl {

// folder/name when `name` is a plain file name (no '/', no "..", no NUL)
// and the result, with links resolved, stays inside
// the folder; nothing otherwise.
std::optional<std::filesystem::path> path_inside(const std::filesystem::path& folder, std::string_view name);

// folder/rel for a relative path that may name sub-folders ("css/a.css")
// but is not absolute, has no ".." part and no NUL, and whose resolved form
// stays inside the folder; nothing otherwise.
std::optional<std::filesystem::path> path_below(const std::filesystem::path& folder, std::string_view rel);

// The whole file when it can be read and is valid UTF-8.
std::optional<std::string> read_utf8_file(const std::filesystem::path& path);

// Like read_utf8_file, but only a regular file (links followed) of at most
// `max_bytes`, opened without blocking: a FIFO or device named like a file
// gives nothing instead of stalling the caller.
std::optional<std::string> read_small_utf8_file(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace vtl
