#include <benchmark/benchmark.h>
#include "util/text.hpp"
static void BM_Ellipsize(benchmark::State& s) { for (auto _ : s) benchmark::DoNotOptimize(vtl::ellipsize("hello world", 5)); }
BENCHMARK(BM_Ellipsize);
