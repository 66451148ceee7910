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

const fs::path& root() {
  static const fs::path dir = [] {
    char tmpl[] = "/tmp/vtl-fuzz-pkg-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    if (!made) std::abort();
    const fs::path p(made);
    fs::create_directories(p / "tmp");
    ::setenv("HOME", p.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (p / "config").c_str(), 1);
    ::setenv("TMPDIR", (p / "tmp").c_str(), 1);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(root(), ignored);
    });
    return p;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vtl;
  const fs::path& dir = root();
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
