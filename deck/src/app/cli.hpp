#pragma once
// The command line of vtl-deck and the window-mode rule.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "config/startup.hpp"

namespace CLI {
class App;
}

namespace vtl {

struct Cli {
  bool fullscreen = false;
  bool windowed = false;
  std::optional<std::string> host;
  std::optional<std::string> page;
  bool reset = false;
  bool print_config = false;
  std::optional<std::string> config;
};

// The project's version, as CMake gives it to the core library.
inline constexpr const char* kVersion = VTL_VERSION;
// "vtl-deck 0.7.7": the command's version text, also shown on the settings page.
inline std::string program_version_text() { return std::string("vtl-deck ") + kVersion; }

// The declared command, writing into `cli` when parsed.
std::unique_ptr<CLI::App> build_cli(Cli& cli);

StartupOptions startup_options(const Cli& cli);

// The parsed command line, or the exit status when the parser already
// answered (help, version, a bad command line).
std::variant<Cli, int> parse_cli(int argc, const char* const* argv);

// What decides the window mode besides the command line.
struct WindowEnv {
  bool vtl_windowed = false;    // VTL_WINDOWED present, any value
  bool vtl_fullscreen = false;  // VTL_FULLSCREEN present
  bool gamescope = false;       // GAMESCOPE_WAYLAND_DISPLAY present
  // Asked only when nothing else decides.
  std::function<bool()> steam_deck;
};
WindowEnv window_env_from_process();

// The first rule that applies: --windowed, --fullscreen, VTL_WINDOWED,
// VTL_FULLSCREEN, the handheld's compositor, Steam Deck hardware.
bool choose_fullscreen(const Cli& cli, const WindowEnv& env);

}  // namespace vtl
