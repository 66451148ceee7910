// The font atlas at start-up: baked from the fonts, and read back from the
// cache file a previous bake left.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "theme/fonts.hpp"

namespace {

namespace fs = std::filesystem;

fs::path cache_file() {
  static const fs::path file =
      fs::temp_directory_path() / ("vtl-bench-atlas-" + std::to_string(::getpid())) / "atlas.bin";
  return file;
}

// One install into a fresh context, as the program does before its first
// frame; `cache` empty bakes every time.
void install_once(benchmark::State& state, const fs::path& cache) {
  for (auto _ : state) {
    ImGuiContext* ctx = ImGui::CreateContext();
    vtl::install_fonts(ctx, {}, cache);
    state.PauseTiming();
    ImGui::DestroyContext(ctx);
    state.ResumeTiming();
  }
}

void BM_FontAtlasBake(benchmark::State& state) { install_once(state, {}); }
BENCHMARK(BM_FontAtlasBake)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FontAtlasFromCache(benchmark::State& state) {
  ImGuiContext* ctx = ImGui::CreateContext();
  vtl::install_fonts(ctx, {}, cache_file());  // leaves the cache file
  ImGui::DestroyContext(ctx);
  install_once(state, cache_file());
  fs::remove_all(cache_file().parent_path());
}
BENCHMARK(BM_FontAtlasFromCache)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
