#pragma once
// The start-up's part of the settings: read (from --config or deck.json),
// migrate, apply --reset, --page and --host, then either print the
// --print-config listing or save at once. Messages go to `err`, the listing
// to `out`.
#include <iosfwd>
#include <optional>
#include <string>

#include "config/deck_config.hpp"
#include "util/paths.hpp"

namespace vtl {

struct StartupOptions {
  std::optional<fs::path> config;  // --config
  bool reset = false;
  std::optional<std::string> page;
  std::optional<std::string> host;
  bool print_config = false;
};

struct StartupConfig {
  DeckConfig config;
  bool exit_now = false;  // --print-config printed its listing
};

StartupConfig load_startup_config(const StartupOptions& options, std::ostream& out, std::ostream& err);

// --host: the first paired computer (in list order) whose id equals the
// trimmed text, whose name equals it ignoring ASCII case, or whose address
// contains it becomes active. False when none matches.
bool select_host(DeckConfig& config, std::string_view wanted);

// The --print-config listing.
std::string config_listing(const fs::path& path, const DeckConfig& config);

}  // namespace vtl
