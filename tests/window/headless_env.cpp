// Every window test runs headless, whatever the machine has: SDL's offscreen
// driver, and a private runtime folder (0700), so that a probe for a Wayland
// display finds a valid folder and nothing is printed but real errors. Set
// before any test starts; the programs the tests start inherit both.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct HeadlessEnv {
  HeadlessEnv() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const char* runtime = ::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return;
    std::string tmpl = (std::filesystem::temp_directory_path() / "vtl-runtime-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return;
    made = tmpl;
    ::setenv("XDG_RUNTIME_DIR", made.c_str(), 1);
  }
  ~HeadlessEnv() {
    std::error_code ec;
    if (!made.empty()) std::filesystem::remove_all(made, ec);
  }
  std::string made;
};

const HeadlessEnv g_headless_env;

}  // namespace
