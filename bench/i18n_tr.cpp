/*
 * Times one text lookup through vtl::tr, first in Ukrainian and then in a language pack loaded
 * from a generated TOML file. The chosen pack is state shared by the whole process, so each
 * benchmark selects what it needs before its loop, and the second clears its choice afterwards.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "i18n/packs.hpp"
#include "i18n/tr.hpp"

namespace {

void BM_TrUkrainian(benchmark::State& state) {
  vtl::select_lang_pack(std::nullopt);
  benchmark::DoNotOptimize(vtl::tr(vtl::UiLang::Ukrainian, "круг", "lap"));  // builds the map
  for (auto _ : state)
    benchmark::DoNotOptimize(vtl::tr(vtl::UiLang::Ukrainian, "устройства не найдены. добавьте пользователя в группу input.",
                                     "no devices found. add the user to the input group."));
}
BENCHMARK(BM_TrUkrainian);

void BM_TrPack(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("vtl-bench-" + std::to_string(::getpid()));
  // Set before lang_pack_dir() is first called here, so the pack goes under root, which is deleted
  // at the end.
  setenv("XDG_CONFIG_HOME", root.c_str(), 1);
  fs::create_directories(vtl::lang_pack_dir());
  {
    // The enclosing block closes the stream, so the file is complete before the reload reads it.
    std::ofstream out(vtl::lang_pack_dir() / "de.toml");
    out << "[strings]\n";
    for (int i = 0; i < 1000; ++i) out << "\"text " << i << "\" = \"Text " << i << "\"\n";
    out << "\"устройства не найдены. добавьте пользователя в группу input.\" = \"keine Geräte gefunden\"\n";
  }
  vtl::reload_lang_packs();
  vtl::select_lang_pack("de");
  for (auto _ : state)
    benchmark::DoNotOptimize(vtl::tr(vtl::UiLang::Pack, "устройства не найдены. добавьте пользователя в группу input.",
                                     "no devices found. add the user to the input group."));
  vtl::select_lang_pack(std::nullopt);
  fs::remove_all(root);
}
BENCHMARK(BM_TrPack);

}  // namespace
