// vtl-deck: the command line, the settings at start-up, then the window.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <variant>

#include "app/cli.hpp"
#include "app/deck_app.hpp"
#include "app/heap.hpp"
#include "app/window.hpp"
#include "app/window_icon.hpp"
#include "config/startup.hpp"

int main(int argc, char** argv) {
  vtl::fix_heap_growth();
  auto parsed = vtl::parse_cli(argc, argv);
  if (auto* status = std::get_if<int>(&parsed)) return *status;
  const vtl::Cli& cli = std::get<vtl::Cli>(parsed);

  vtl::StartupConfig startup = vtl::load_startup_config(vtl::startup_options(cli), std::cout, std::cerr);
  if (startup.exit_now) return 0;

  vtl::WindowOptions options;
  options.fullscreen = vtl::choose_fullscreen(cli, vtl::window_env_from_process());
  options.icon_png = vtl::window_icon_png();
  const int status = vtl::run_deck(options, std::move(startup.config));
  // Detached job threads may still run and use process-wide state (theme and
  // language slots, curl); ending here skips the destructors they rely on.
  std::cout.flush();
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);
}
