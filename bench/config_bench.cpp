// Reading, migrating and writing a large deck.json (50 computers, 500 binds),
// as the start-up does. Target: median under 5 ms.
#include <benchmark/benchmark.h>

#include "config/config_json.hpp"
#include "config/migrate.hpp"
#include "support/deck_config_samples.hpp"

namespace {

void BM_ReadMigrateWriteDeckConfig(benchmark::State& state) {
  const std::string text = vtl::write_deck_config(vtl::test::large_deck_config(50, 500));
  for (auto _ : state) {
    auto read = vtl::read_deck_config(text);
    if (!read.ok()) state.SkipWithError(read.error().c_str());
    vtl::DeckConfig migrated = vtl::migrate_deck_config(std::move(read.value()));
    std::string out = vtl::write_deck_config(migrated);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadMigrateWriteDeckConfig)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

}  // namespace
