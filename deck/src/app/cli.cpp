/*
 * Declares the command-line options, parses them into a Cli and turns that into StartupOptions and
 * a window-mode choice. build_cli binds the options to the Cli it is given by reference, so that
 * object must outlive the parsing. The two window flags are not copied into StartupOptions;
 * choose_fullscreen reads them together with the environment.
 */
#include "app/cli.hpp"

#include <CLI/CLI.hpp>

#include <cstdlib>

#include "util/process.hpp"

namespace vtl {

std::unique_ptr<CLI::App> build_cli(Cli& cli) {
  auto app = std::make_unique<CLI::App>("vantilane for the Steam Deck", "vtl-deck");
  app->set_version_flag("-V,--version", program_version_text());
  app->add_flag("--fullscreen", cli.fullscreen, "start in fullscreen");
  app->add_flag("--windowed", cli.windowed, "force a window, even on a handheld");
  app->add_option("--host", cli.host, "pair with or switch to a computer by name, id or address")
      ->type_name("HOST");
  app->add_option("--page", cli.page,
                  "open a page: home, computers, gamepad, screen, notifications, ha, binds, settings")
      ->type_name("PAGE");
  app->add_flag("--reset", cli.reset, "forget the local configuration and start over");
  app->add_flag("--print-config", cli.print_config, "print the config path and exit");
  app->add_option("--config", cli.config, "write the config to this path instead of the default")
      ->type_name("CONFIG");
  return app;
}

StartupOptions startup_options(const Cli& cli) {
  StartupOptions o;
  if (cli.config) o.config = fs::path(*cli.config);
  o.reset = cli.reset;
  o.page = cli.page;
  o.host = cli.host;
  o.print_config = cli.print_config;
  return o;
}

std::variant<Cli, int> parse_cli(int argc, const char* const* argv) {
  Cli cli;
  auto app = build_cli(cli);
  try {
    app->parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version requests arrive here too, since CLI11 throws them as ParseError; exit
    // prints the answer and returns its status, 0 for those two.
    return app->exit(e);
  }
  return cli;
}

WindowEnv window_env_from_process() {
  WindowEnv env;
  env.vtl_windowed = std::getenv("VTL_WINDOWED") != nullptr;
  env.vtl_fullscreen = std::getenv("VTL_FULLSCREEN") != nullptr;
  env.gamescope = std::getenv("GAMESCOPE_WAYLAND_DISPLAY") != nullptr;
  env.steam_deck = [] { return is_steam_deck(); };
  return env;
}

// Opposite settings do not cancel out: with both --windowed and VTL_FULLSCREEN given, the first
// test already answers false.
bool choose_fullscreen(const Cli& cli, const WindowEnv& env) {
  if (cli.windowed) return false;
  if (cli.fullscreen) return true;
  if (env.vtl_windowed) return false;
  if (env.vtl_fullscreen) return true;
  if (env.gamescope) return true;
  return env.steam_deck && env.steam_deck();
}

}  // namespace vtl
