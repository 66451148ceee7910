#pragma once
// The command line of vtl-deck.
#include <memory>
#include <optional>
#include <string>

#include "config/startup.hpp"

namespace CLI {
class App;
}

namespace vtl {

struct Cli {
  std::optional<std::string> host;
  std::optional<std::string> page;
  bool reset = false;
  bool print_config = false;
  std::optional<std::string> config;
};

// The declared command, writing into `cli` when parsed.
std::unique_ptr<CLI::App> build_cli(Cli& cli);

StartupOptions startup_options(const Cli& cli);

// Parses argv; on --help or a bad command line prints the parser's text and
// returns the exit status to end with.
std::optional<int> parse_cli(Cli& cli, int argc, char** argv);

}  // namespace vtl
