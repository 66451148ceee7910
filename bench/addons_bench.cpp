// The addons folder as the addons page reads it every frame (50 addons with
// a theme and a clock face each), unpacking a 30 MiB package from memory, and
// one frame of the addons page with 20 addons and a 60-package store
// (target under 3 ms CPU).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "addons/addon_install.hpp"
#include "addons/addon_package.hpp"
#include "addons/addons.hpp"
#include "addons/addons_page.hpp"
#include "page_stage.hpp"

namespace {

namespace fs = std::filesystem;

// Times listing, unpacking and drawing addons inside a throwaway home folder. Each benchmark first
// creates that folder, which points HOME, XDG_CONFIG_HOME and TMPDIR at itself, and then fills it
// through the install calls, so the addon code works there and not in the user's folders. The
// folder object has to exist before the first addon call and outlive the timed loop, because its
// destructor deletes everything below it.
struct BenchHome {
  fs::path root;
  BenchHome() {
    // mkdtemp writes the unique suffix over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/vtl-bench-addons-XXXXXX";
    root = ::mkdtemp(tmpl);
    fs::create_directories(root / "tmp");
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / ".config").c_str(), 1);
    ::setenv("TMPDIR", (root / "tmp").c_str(), 1);
  }
  ~BenchHome() {
    std::error_code ignored;
    // The error_code overload keeps a failed clean-up from throwing out of the destructor.
    fs::remove_all(root, ignored);
  }
};

void install_addons(int count) {
  for (int i = 0; i < count; ++i) {
    const std::string id = "addon-" + std::to_string(i);
    // For i = 3 this gives {"id":"addon-3","name":"Addon
    // 3","deck":{"theme":"theme.css","clock":"clock.json"}}. The two deck names must match the
    // files written below.
    const std::string manifest = R"({"id":")" + id + R"(","name":"Addon )" + std::to_string(i) +
                                 R"(","deck":{"theme":"theme.css","clock":"clock.json"}})";
    (void)vtl::install_addon_folder(id, [&](const fs::path& dir) -> vtl::Status {
      if (auto s = vtl::write_addon_file(dir / "addon.json", manifest); !s) return s;
      if (auto s = vtl::write_addon_file(dir / "theme.css", "body { color: red }"); !s) return s;
      return vtl::write_addon_file(dir / "clock.json", "{}");
    });
  }
}

void BM_ListFiftyAddons(benchmark::State& state) {
  BenchHome home;
  install_addons(50);
  for (auto _ : state) {
    auto list = vtl::list_installed_addons();
    for (const auto& a : list) {
      benchmark::DoNotOptimize(vtl::load_addon_theme_css(a));
      benchmark::DoNotOptimize(vtl::load_addon_clock(a));
    }
    if (list.size() != 50) state.SkipWithError("listing lost addons");
  }
}
BENCHMARK(BM_ListFiftyAddons)->Unit(benchmark::kMillisecond);

void BM_UnpackThirtyMegabytePackage(benchmark::State& state) {
  BenchHome home;
  // Incompressible bytes, so the archive itself is 30 MiB.
  std::string noise(30u << 20, '\0');
  std::mt19937_64 rng(7);
  // Eight bytes per draw: 31457280 bytes take 3932160 draws, and the bound keeps the last copy
  // inside the string.
  for (std::size_t i = 0; i + 8 <= noise.size(); i += 8) {
    const std::uint64_t v = rng();
    std::memcpy(noise.data() + i, &v, 8);
  }
  const std::string pkg = *vtl::zip_package_bytes({{"addon.json", R"({"id":"big"})"}, {"data.bin", noise}});
  for (auto _ : state) {
    // The id matches the one in the package's manifest. From the second iteration on, the addon is
    // already there, so the figure covers installing over an existing one.
    auto r = vtl::install_addon_bytes("big", pkg);
    if (!r) state.SkipWithError(r.error().c_str());
  }
}
BENCHMARK(BM_UnpackThirtyMegabytePackage)->Unit(benchmark::kMillisecond);

void BM_AddonsPageFrame(benchmark::State& state) {
  BenchHome home;
  install_addons(20);
  // Static, so repeated calls of this function share one stage; it is first built after HOME has
  // been redirected.
  static vtl::bench::PageStage stage;
  vtl::DeckApp& app = *stage.app;
  app.config.addons.repos = {"http://127.0.0.1:9/store"};
  app.addons.store_refreshed_at = std::chrono::steady_clock::now() + std::chrono::hours(1);  // no refresh job
  app.addons.store_entries.clear();
  for (int i = 0; i < 60; ++i) {
    vtl::CatalogEntry e;
    e.id = "addon-" + std::to_string(i);  // the first 20 are installed
    e.name = "Package " + std::to_string(i);
    e.tagline = "a package of the store with a short tagline";
    e.version = "1.0";
    e.author = "ann";
    e.url = "http://127.0.0.1:9/p/" + e.id + ".vtladdon";
    app.addons.store_entries.push_back(std::move(e));
  }
  // One untimed frame keeps first-use work out of the figure.
  stage.frame(vtl::draw_addons_page);
  for (auto _ : state) stage.frame(vtl::draw_addons_page);
}
BENCHMARK(BM_AddonsPageFrame)->Unit(benchmark::kMillisecond);

}  // namespace
