// The update path as the app runs it, in a program the test copies to where
// the release bundle puts vtl-deck: names the program file, installs the
// file given as its argument over it and starts it as the restart does.
// One line per step on standard output; exit status 0 when all three worked.
#include <cstdio>
#include <filesystem>

#include "update/update_jobs.hpp"
#include "util/process.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <downloaded file>\n", argv[0]);
    return 2;
  }
  auto target = vtl::update_target_path();
  if (!target) {
    std::printf("no target: %s\n", target.error().c_str());
    return 1;
  }
  std::printf("target: %s\n", target->c_str());
  auto installed = vtl::install_update(argv[1], *target);
  std::printf("install: %s\n", installed ? installed->c_str() : installed.error().c_str());
  if (!installed) return 1;
  auto started = vtl::spawn_detached(target->string());
  std::printf("restart: %s\n", started ? "started" : started.error().c_str());
  return started ? 0 : 1;
}
