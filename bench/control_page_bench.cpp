// CPU per frame of the control page with 300 applications and a search
// that keeps a third of them (the filter runs every frame); the target is
// under 1 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "control/control_page.hpp"
#include "page_stage.hpp"

namespace {

using namespace vtl;

void BM_ControlPageFrame(benchmark::State& state) {
  bench::PageStage s;
  for (int i = 0; i < 300; ++i) {
    AppEntry e;
    e.id = "app" + std::to_string(i) + ".desktop";
    e.name = "Application " + std::to_string(i);
    e.comment = i % 3 == 0 ? "Graphics editor" : "Office suite";
    e.source = "flatpak";
    e.has_icon = true;
    s.app->apps.apps.push_back(std::move(e));
  }
  s.app->apps.search = "graphics";
  s.frame(draw_control_page);
  s.frame(draw_control_page);
  for (auto _ : state) s.frame(draw_control_page);
}
BENCHMARK(BM_ControlPageFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
