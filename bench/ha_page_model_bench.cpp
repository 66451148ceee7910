// The Home Assistant page's model over made-up homes of 50 to 5,000
// entities shaped like real states dumps (frame_probe/ha_home_fixture.hpp):
// what the job thread does with a fetched list (reading it, keeping the
// attributes the deck reads, working out the facts), what the page derives
// when an input changes (views, selection, order), and what a frame without
// a change costs (it should not grow with the home).
#include <benchmark/benchmark.h>

#include <chrono>

#include "frame_probe/ha_home_fixture.hpp"
#include "ha/entity.hpp"
#include "ha/ha_client.hpp"
#include "ha/ha_jobs.hpp"
#include "ha/tiles/shown_tiles.hpp"
#include "ha/tiles/tile_page.hpp"
#include "ha/tiles/view_model.hpp"

namespace {

using namespace vtl;

struct Home {
  HaStates states;
  HaEntityList list;
  explicit Home(std::size_t n) {
    const bench::HaHomeFixture fixture = bench::ha_home_fixture(n);
    states.entities = parse_ha_state_list(fixture.states).value();
    apply_ha_area_lines(states, fixture.areas);
    Result<HaStates> fetched = states;
    auto index = prepare_ha_states(fetched);
    list.assign(std::move(fetched->entities), std::move(index));
  }
  HaTileSource source(bool show_unavailable = false) const {
    return {list, states.areas, states.views, states.categories, favorites, show_unavailable};
  }
  const HaViewModel& model(HaViewCache& cache, bool show_unavailable, std::string_view search) const {
    std::uint64_t view_index = 0;
    return ha_view_model(cache, source(show_unavailable), list.index(), HaSourceRevisions{list.revision(), 1, 1, 1, 1},
                         view_index, search, UiLang::English);
  }
  std::vector<std::string> favorites;
};

void BM_HaReadAndPrepareStates(benchmark::State& state) {
  const bench::HaHomeFixture fixture = bench::ha_home_fixture(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    Result<HaStates> s = HaStates{};
    s->entities = parse_ha_state_list(fixture.states).value();
    apply_ha_area_lines(*s, fixture.areas);
    auto index = prepare_ha_states(s);
    benchmark::DoNotOptimize(index);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fixture.states.size()));
}
BENCHMARK(BM_HaReadAndPrepareStates)->Arg(50)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMillisecond);

// A new states list, a filter or a view change: everything derived again.
void BM_HaDeriveModel(benchmark::State& state) {
  const Home home(static_cast<std::size_t>(state.range(0)));
  bool show_all = false;
  for (auto _ : state) {
    HaViewCache cache;
    show_all = !show_all;
    const HaViewModel& m = home.model(cache, show_all, "");
    benchmark::DoNotOptimize(m.selection.data());
  }
}
BENCHMARK(BM_HaDeriveModel)->Arg(50)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Typing into the search field: the selection again, from the folded names.
void BM_HaSearchKeystroke(benchmark::State& state) {
  const Home home(static_cast<std::size_t>(state.range(0)));
  HaViewCache cache;
  const char* texts[] = {"kitch", "kitche"};
  std::size_t i = 0;
  for (auto _ : state) {
    const HaViewModel& m = home.model(cache, false, texts[i++ % 2]);
    benchmark::DoNotOptimize(m.selection.data());
  }
}
BENCHMARK(BM_HaSearchKeystroke)->Arg(50)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// A frame with no change: the cached model and the shown page's tiles.
void BM_HaUnchangedFrame(benchmark::State& state) {
  const Home home(static_cast<std::size_t>(state.range(0)));
  HaViewCache cache;
  HaShownTiles shown;
  const PendingHaChange pending;
  for (auto _ : state) {
    const HaViewModel& m = home.model(cache, false, "");
    const auto& tiles =
        shown.update(home.list, m.selection, 0, kHaTilesPerPage, pending, std::chrono::steady_clock::now());
    benchmark::DoNotOptimize(tiles.data());
  }
}
BENCHMARK(BM_HaUnchangedFrame)->Arg(50)->Arg(500)->Arg(2000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
