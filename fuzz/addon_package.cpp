// Bytes handed to the installer (a downloaded package, a manifest or a style
// sheet), installed into a private config home. Whatever the bytes, no
// temporary folder or staging folder is left behind and nothing is written
// outside the addons folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "addons/addon_install.hpp"
#include "fuzz_check.hpp"

namespace {

namespace fs = std::filesystem;

fs::path g_root;

}  // namespace

// The home lives beside the fuzz program under a fixed name and is emptied
// on each start: libFuzzer may end the process without running exit hooks.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** argv) {
  g_root = fs::absolute(fs::path((*argv)[0])).parent_path() / "addon_package-home";
  std::error_code ignored;
  fs::remove_all(g_root, ignored);
  fs::create_directories(g_root / "tmp");
  ::setenv("HOME", g_root.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (g_root / "config").c_str(), 1);
  ::setenv("TMPDIR", (g_root / "tmp").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  const fs::path& dir = g_root;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)install_addon_bytes("fuzz", bytes);
  fuzz::check(fs::is_empty(dir / "tmp"), "no temporary folder is left");
  for (const auto& e : fs::directory_iterator(dir))
    fuzz::check(e.path().filename() == "tmp" || e.path().filename() == "config", "nothing beside the config home");
  if (fs::exists(addons_dir())) {
    for (const auto& e : fs::directory_iterator(addons_dir()))
      fuzz::check(!e.path().filename().string().starts_with(kAddonSwapPrefix), "no staging folder is left");
    fs::remove_all(addons_dir());
  }
  return 0;
}
