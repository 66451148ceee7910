// CPU time to build one frame of the widget gallery (every widget of the kit)
// without a renderer: NewFrame, the widgets, Render.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "gallery/widget_gallery.hpp"
#include "headless_context.hpp"
#include "theme/style.hpp"

namespace {

using Headless = vtl::bench::HeadlessContext;

void frame(const vtl::Palette& p, vtl::gallery::GalleryState& s) {
  ImGui::NewFrame();
  vtl::gallery::draw_widget_gallery(p, s);
  ImGui::Render();
}

void BM_GalleryFrame(benchmark::State& state) {
  Headless ui;
  bool dark = state.range(0) != 0;
  vtl::apply_theme(ui.ctx, dark);
  vtl::Palette p = vtl::palette_for_mode(ui.ctx);
  vtl::gallery::GalleryState s;
  // The pointer rests over a tile so hover animations run too.
  ImGui::GetIO().AddMousePosEvent(1050, 150);
  for (int i = 0; i < 3; ++i) frame(p, s);
  for (auto _ : state) {
    frame(p, s);
    benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
  }
  state.counters["vertices"] = ImGui::GetDrawData()->TotalVtxCount;
}
BENCHMARK(BM_GalleryFrame)->Arg(1)->Arg(0)->ArgName("dark")->Unit(benchmark::kMicrosecond);

// Baking the atlas: once at start-up and again only when the zoom or the
// text scale changes.
void BM_BakeFonts(benchmark::State& state) {
  ImGuiContext* ctx = ImGui::CreateContext();
  float zoom = 1.0f;
  for (auto _ : state) {
    zoom = zoom == 1.0f ? 1.25f : 1.0f;
    vtl::update_fonts(ctx, {zoom, 1.0f});
  }
  ImGui::DestroyContext(ctx);
}
BENCHMARK(BM_BakeFonts)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
