#pragma once
// A settings file that exists but could not be read is never overwritten:
// the start-up remembers it here, and the first save that would replace it
// moves it aside first.
#include <optional>

#include "util/paths.hpp"
#include "util/result.hpp"

namespace vtl {

// Remembers `path` and the name it will be moved to: "<path>.broken-<ms>".
// Returns that name.
fs::path keep_broken_config(const fs::path& path);

// Called before a save to `target`: when `target` is the remembered file,
// renames it aside. An error means the save must not go ahead.
Status set_aside_broken_config(const fs::path& target);

// The remembered file and its new name, while not yet moved.
struct BrokenConfig {
  fs::path path;
  fs::path aside;
};
std::optional<BrokenConfig> pending_broken_config();
void forget_broken_config();

}  // namespace vtl
