#pragma once
// Hashing of interface texts for the translation maps. The key is random per
// process so that the keys of a user pack cannot be chosen to collide.
#include <cstddef>
#include <string_view>
#include <unordered_map>

namespace vtl {

struct SeededTextHash {
  std::size_t operator()(std::string_view text) const noexcept;
};

// Interface text → translation. Both sides view texts that live for the
// whole run (compiled-in literals or interned pack texts), NUL-terminated.
using TextMap = std::unordered_map<std::string_view, std::string_view, SeededTextHash>;

}  // namespace vtl
