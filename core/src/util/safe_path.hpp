#pragma once
// Reading files whose names come from outside (settings, manifests, theme
// ids) without ever leaving the folder they belong to.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vtl {

// folder/name when `name` is a plain file name (no '/', no "..", no NUL)
// and the result, with links resolved, stays inside
// the folder; nothing otherwise.
std::optional<std::filesystem::path> path_inside(const std::filesystem::path& folder, std::string_view name);

// The whole file when it can be read and is valid UTF-8.
std::optional<std::string> read_utf8_file(const std::filesystem::path& path);

}  // namespace vtl
