// The font atlas at start-up: baked from the fonts, and read back from the
// cache file a previous bake left.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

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

namespace {

// One bake between frames after a frame drew 200 characters the start-up
// atlas lacks (Armenian, Hebrew, Georgian and Arabic letters at the body
// size): with the system fallback fonts, as on the deck.
void BM_FontAtlasRebake200Added(benchmark::State& state) {
  std::vector<char32_t> added;
  for (char32_t c = 0x0531; c <= 0x0556; ++c) added.push_back(c);  // Armenian capitals
  for (char32_t c = 0x0561; c <= 0x0586; ++c) added.push_back(c);  // Armenian small
  for (char32_t c = 0x05D0; c <= 0x05EA; ++c) added.push_back(c);  // Hebrew
  for (char32_t c = 0x10D0; c <= 0x10F0; ++c) added.push_back(c);  // Georgian
  for (char32_t c = 0x0621; added.size() < 200; ++c) added.push_back(c);  // Arabic
  double before_kb = 0, after_kb = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ImGuiContext* ctx = ImGui::CreateContext();
    vtl::install_fonts(ctx, vtl::build_font_definitions(), {}, {});
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    before_kb = static_cast<double>(atlas->TexWidth) * atlas->TexHeight / 1024.0;
    const float body = vtl::font_for(vtl::FontFamily::Proportional, 16.0f).font->FontSize;
    for (char32_t c : added) vtl::note_missing_glyph(vtl::FontFamily::Proportional, body, c);
    state.ResumeTiming();
    benchmark::DoNotOptimize(vtl::update_fonts(ctx, {}));
    state.PauseTiming();
    after_kb = static_cast<double>(atlas->TexWidth) * atlas->TexHeight / 1024.0;
    state.counters["added"] = static_cast<double>(vtl::glyph_demand_stats().added);
    ImGui::DestroyContext(ctx);
    state.ResumeTiming();
  }
  state.counters["atlas_kb_before"] = before_kb;
  state.counters["atlas_kb_after"] = after_kb;
}
BENCHMARK(BM_FontAtlasRebake200Added)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
