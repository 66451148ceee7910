#include "app/cli.hpp"

#include <CLI/CLI.hpp>

namespace vtl {

std::unique_ptr<CLI::App> build_cli(Cli& cli) {
  auto app = std::make_unique<CLI::App>("vantilane for the Steam Deck", "vtl-deck");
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

std::optional<int> parse_cli(Cli& cli, int argc, char** argv) {
  auto app = build_cli(cli);
  try {
    app->parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app->exit(e);
  }
  return std::nullopt;
}

}  // namespace vtl
