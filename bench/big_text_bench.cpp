// The bake of the big clock digits between two frames: the time's glyphs
// of each text family at the full-screen clock's size on the deck (the grid
// face's 0.44 × 800 px) and at the largest size baked (the cap), and the
// upload-free rebuild a window or font factor change causes.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "clock/clock_texts.hpp"
#include "headless_context.hpp"
#include "theme/big_text.hpp"

namespace {

using namespace vtl;

bench::HeadlessContext& context() {
  static bench::HeadlessContext ui;
  return ui;
}

// One frame asking for the digits shown at `size` px, and the bake after it.
void bake(benchmark::State& state, FontFamily family) {
  context();
  const float size = static_cast<float>(state.range(0));
  for (auto _ : state) {
    big_text_font(family, size, clock_time_glyphs());
    benchmark::DoNotOptimize(update_big_text());
    state.PauseTiming();
    forget_big_text();
    state.ResumeTiming();
  }
  big_text_font(family, size, clock_time_glyphs());
  update_big_text();
  state.counters["px"] = big_text_px(size, 1.0f);
  state.counters["texture_kb"] = static_cast<double>(big_text_atlas().TexWidth) * big_text_atlas().TexHeight / 1024.0;
  forget_big_text();
}

void BM_BigDigitsBakeProportional(benchmark::State& state) { bake(state, FontFamily::Proportional); }
BENCHMARK(BM_BigDigitsBakeProportional)->Arg(352)->Arg(768)->Unit(benchmark::kMillisecond);

void BM_BigDigitsBakeMonospace(benchmark::State& state) { bake(state, FontFamily::Monospace); }
BENCHMARK(BM_BigDigitsBakeMonospace)->Arg(352)->Arg(768)->Unit(benchmark::kMillisecond);

// A frame whose digits are baked already: the ask costs a lookup.
void BM_BigDigitsBakedAsk(benchmark::State& state) {
  context();
  big_text_font(FontFamily::Proportional, 352, clock_time_glyphs());
  update_big_text();
  big_text_atlas().SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(2)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(big_text_font(FontFamily::Proportional, 352, clock_time_glyphs()));
    benchmark::DoNotOptimize(update_big_text());
  }
  forget_big_text();
}
BENCHMARK(BM_BigDigitsBakedAsk);

}  // namespace
