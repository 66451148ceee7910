// Reading, migrating and writing a large deck.json (50 computers, 500 binds),
// as the start-up does. Target: median under 5 ms. And what every save adds:
// writing the record and checking that the start-up would read the bytes.
#include <benchmark/benchmark.h>

#include "config/config_json.hpp"
#include "config/migrate.hpp"
#include "config/settings_limits.hpp"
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

void BM_WriteAndCheckDeckConfig(benchmark::State& state) {
  const vtl::DeckConfig config = vtl::test::large_deck_config(static_cast<int>(state.range(0)),
                                                              static_cast<int>(state.range(1)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = vtl::write_deck_config(config);
    if (!vtl::check_deck_config_bytes(out)) state.SkipWithError("refused");
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
// A deck with a few computers and binds, and the large one.
BENCHMARK(BM_WriteAndCheckDeckConfig)->Args({2, 20})->Args({50, 500})->Unit(benchmark::kMillisecond)
    ->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
