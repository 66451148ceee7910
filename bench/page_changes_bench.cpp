// The whole app headless through 1000 page changes, every page in turn,
// with slides on (the outgoing page drawn beside the incoming one) and a
// Home Assistant home of 45 tiles: the toolkit's windows and tables and the
// process's anonymous memory after a warm-up of three rounds and after the
// changes. The toolkit frees neither, so the counts must not move. With the
// heap as the app sets it up (fix_heap_growth) and, for comparison, as glibc
// leaves it: run that one alone (--benchmark_filter=DefaultHeap), as the
// app's setting stays for the rest of the process.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <malloc.h>

#include <fstream>
#include <string>

#include "app/heap.hpp"
#include "app/pages.hpp"
#include "support/deck_frames.hpp"
#include "support/ha_home_fixture.hpp"

namespace {

using namespace vtl;

double anon_kib() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("RssAnon:", 0) == 0) return std::stod(line.substr(8));
  return 0;
}

void thousand_page_changes(benchmark::State& state) {
  for (auto _ : state) {
    test::DeckFrames d;
    d.f.app.config.style.animations = true;
    test::seed_home_assistant(d);
    std::size_t change = 0;
    auto next = [&] {
      open_page(d.f.app, all_pages()[change++ % kPageCount], d.f.clock.now());
      d.frames(2);
      // The fixture keeps a copy of every settings write a page change
      // makes; that is the fixture's memory, not the app's.
      d.f.saves.clear();
    };
    for (std::size_t i = 0; i < 3 * kPageCount; ++i) next();
    const int windows = GImGui->Windows.Size, tables = GImGui->Tables.GetMapSize();
    const double anon = anon_kib();
    for (int i = 0; i < 1000; ++i) next();
    state.counters["windows_warm"] = windows;
    state.counters["windows_after"] = GImGui->Windows.Size;
    state.counters["tables_warm"] = tables;
    state.counters["tables_after"] = GImGui->Tables.GetMapSize();
    state.counters["anon_MiB_warm"] = anon / 1024;
    state.counters["anon_MiB_after"] = anon_kib() / 1024;
    state.counters["anon_B_per_change"] = (anon_kib() - anon) * 1024 / 1000;
    // What of the growth is freed heap glibc still holds.
    malloc_trim(0);
    state.counters["anon_MiB_after_trim"] = anon_kib() / 1024;
  }
}

void BM_ThousandPageChanges(benchmark::State& state) {
  fix_heap_growth();
  thousand_page_changes(state);
}
BENCHMARK(BM_ThousandPageChanges)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ThousandPageChangesDefaultHeap(benchmark::State& state) { thousand_page_changes(state); }
BENCHMARK(BM_ThousandPageChangesDefaultHeap)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
