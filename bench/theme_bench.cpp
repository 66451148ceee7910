// palette_for_mode runs several times per frame; install_theme and the
// colour parser run when the user edits the theme.
#include <benchmark/benchmark.h>

#include "config/deck_config.hpp"
#include "theme/colour.hpp"
#include "theme/palette.hpp"
#include "theme/sound.hpp"

static void BM_PaletteForMode(benchmark::State& s) {
  // The theme is installed once, before timing starts, so the loop measures the palette lookup
  // alone.
  vtl::install_theme(vtl::default_theme_cfg());
  for (auto _ : s) benchmark::DoNotOptimize(vtl::palette_for_mode(true));
}
BENCHMARK(BM_PaletteForMode);

static void BM_InstallTheme(benchmark::State& s) {
  // The configuration is built outside the loop, so an iteration pays for the install and not for
  // making the defaults.
  const vtl::ThemeCfg theme = vtl::default_theme_cfg();
  for (auto _ : s) vtl::install_theme(theme);
}
BENCHMARK(BM_InstallTheme);

static void BM_ParseCssColour(benchmark::State& s) {
  for (auto _ : s) {
    // Both spellings are parsed in one iteration, so the reported time is the sum of a hex and an
    // rgba() parse.
    benchmark::DoNotOptimize(vtl::parse_css_colour("#a6c8ff"));
    benchmark::DoNotOptimize(vtl::parse_css_colour("rgba(255, 128, 0, 0.5)"));
  }
}
BENCHMARK(BM_ParseCssColour);

static void BM_SynthesiseSoftStartup(benchmark::State& s) {
  auto notes = vtl::sound_pack_notes("soft", vtl::SoundCue::Startup);
  for (auto _ : s) benchmark::DoNotOptimize(vtl::synthesise_cue(notes, 70));
}
BENCHMARK(BM_SynthesiseSoftStartup);
